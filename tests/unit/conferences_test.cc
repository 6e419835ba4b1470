// The second argument: one conference, a list of numbers and ranges, or ALL.
#include "run/conferences.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board.h"
#include "list/conference_files.h"
#include "settings/config.h"

// How a run shows in a failed expectation.
void PrintTo(const ConferenceRange& range, std::ostream* os) { *os << range.first << ".." << range.last; }

namespace {

// Every conference of a selection, in the order a walk gives them.
std::vector<int32_t> Walked(const ConferenceSelection& selection) {
  std::vector<int32_t> numbers;
  int32_t conference = 0;
  for (ConferenceWalk walk; NextConference(selection, walk, conference);) numbers.push_back(conference);
  return numbers;
}

TEST(SelectConferences, ListsRangesAndAllOfTheBoard) {
  BoardInfo board;
  board.HighConference = 12;
  struct Case {
    std::string argument;
    bool accepted;
    std::vector<int32_t> numbers;
    std::string shown;  // when refused
  };
  const std::vector<Case> cases = {
      {"3", true, {3}, ""},
      {" 3", true, {3}, ""},
      {"$C", true, {12}, ""},
      {"0,3,7", true, {0, 3, 7}, ""},
      {"7,3,0", true, {0, 3, 7}, ""},
      {"3-5", true, {3, 4, 5}, ""},
      {"0-2,9", true, {0, 1, 2, 9}, ""},
      {"3,3", true, {3}, ""},                      // duplicates count once
      {"2-4,3-6,5", true, {2, 3, 4, 5, 6}, ""},   // overlapping ranges too
      {"5-5", true, {5}, ""},
      {"0-12", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, ""},
      {"+1,$2", true, {1, 2}, ""},
      // One number keeps its own way of showing.
      {"13", false, {}, "13"},
      {"-1", false, {}, "-1"},
      {"03", true, {3}, ""},
      {"3x", false, {}, "3x"},
      // Anything else is shown as given.
      {"3,13", false, {}, "3,13"},
      {"3-13", false, {}, "3-13"},
      {"5-3", false, {}, "5-3"},
      {"3,", false, {}, "3,"},
      {",3", false, {}, ",3"},
      {"3,,4", false, {}, "3,,4"},
      {"3-", false, {}, "3-"},
      {"-3-5", false, {}, "-3-5"},
      {"1,-3", false, {}, "1,-3"},
      {"3-4-5", false, {}, "3-4-5"},
      {"a-b", false, {}, "a-b"},
      {"3 ,4", false, {}, "3 ,4"},
      {"ALLE", false, {}, "ALLE"},
      {"AL", false, {}, "AL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("argument '" + c.argument + "'");
    const ConferenceSelection s = SelectConferences(c.argument, board);
    EXPECT_EQ(s.accepted, c.accepted);
    EXPECT_FALSE(s.all);
    if (c.accepted) {
      EXPECT_EQ(Walked(s), c.numbers);
      EXPECT_EQ(ConferenceCount(s), c.numbers.size());
    } else {
      EXPECT_EQ(s.shown, c.shown);
      EXPECT_EQ(ConferenceCount(s), 0u);
    }
  }
  for (const char* all : {"ALL", "all", "All", "aLl"}) {
    const ConferenceSelection s = SelectConferences(all, board);
    EXPECT_TRUE(s.accepted && s.all) << all;
  }
}

// A range as long as 32 bits allow is one run, not its numbers: the walk, the
// count and the question of membership all work from the runs.
TEST(SelectConferences, RangesStayRangesHoweverLong) {
  BoardInfo board;
  board.HighConference = INT32_MAX;
  struct Case {
    std::string argument;
    std::vector<ConferenceRange> ranges;
    uint64_t count;
  };
  const std::vector<Case> cases = {
      {"0-2147483647", {{0, INT32_MAX}}, 1ull << 31},
      {"3-5,4-9,10", {{3, 10}}, 8},                                // overlapping and touching pieces join
      {"7-2147483647,0-5,6", {{0, INT32_MAX}}, 1ull << 31},        // in any order
      {"100-2000000000,0-9,50,9", {{0, 9}, {50, 50}, {100, 2000000000}}, 10 + 1 + 1999999901},
      {"2147483647,0,2147483646", {{0, 0}, {2147483646, 2147483647}}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("argument '" + c.argument + "'");
    const ConferenceSelection s = SelectConferences(c.argument, board);
    ASSERT_TRUE(s.accepted);
    EXPECT_EQ(s.ranges, c.ranges);
    EXPECT_EQ(ConferenceCount(s), c.count);
    // Each run's edges are in, the numbers just outside are not (the runs never touch).
    for (const ConferenceRange& range : c.ranges) {
      EXPECT_TRUE(Selected(s, range.first)) << range.first;
      EXPECT_TRUE(Selected(s, range.last)) << range.last;
      EXPECT_FALSE(Selected(s, int64_t{range.first} - 1)) << range.first - 1;
      EXPECT_FALSE(Selected(s, int64_t{range.last} + 1)) << range.last + 1;
    }
    // The walk starts at the lowest and steps from one run to the next.
    std::vector<int32_t> start;
    int32_t conference = 0;
    for (ConferenceWalk walk; start.size() < 12 && NextConference(s, walk, conference);) start.push_back(conference);
    std::vector<int32_t> want;
    for (const ConferenceRange& range : c.ranges)
      for (int64_t k = range.first; k <= range.last && want.size() < 12; ++k) want.push_back(static_cast<int32_t>(k));
    EXPECT_EQ(start, want);
  }
  // The walk ends at the highest number there is.
  EXPECT_EQ(Walked(SelectConferences("2147483645-2147483647", board)),
            (std::vector<int32_t>{2147483645, 2147483646, 2147483647}));
  EXPECT_FALSE(Selected(ConferenceSelection{}, 0));
}

// ALL: the conferences found from the directory's FILES.<k>, in runs as well.
TEST(ListedConferences, TheFilesOfTheBoardInRuns) {
  Board board;
  for (const char* name : {"FILES.2", "files.3", "FILES.4", "Files.4", "FILES.7", "FILES.03", "FILES.13", "SIZE.8"})
    WriteFile(board.List(name), "C:\\UP\\A.ZIP\r\n");
  std::filesystem::create_directory(board.List("FILES.9"));
  TestDisk disk;
  ASSERT_EQ(EnterListDirectory(disk, board.lists), platform::kOk);  // its drive too, as the run enters it
  std::vector<ConferenceRange> ranges;
  ASSERT_FALSE(ListedConferences(disk, 12, ranges));
  EXPECT_EQ(ranges, (std::vector<ConferenceRange>{{2, 4}, {7, 7}}));
}

TEST(NumberedName, TheStemInAnyCaseAndANumberAsTheNamesAreFormed) {
  struct Case {
    const char* name;
    bool numbered;
    int64_t number;
  };
  // The number must be written as the program would write it, so the leading zero in "FILES.03"
  // rules it out. Ten nines exceed 32 bits and still count, eleven do not.
  const std::vector<Case> cases = {
      {"FILES.3", true, 3},       {"files.12", true, 12},  {"Files.0", true, 0},
      {"FILES.03", false, 0},     {"FILES.", false, 0},    {"FILES.3A", false, 0},
      {"FILES.-1", false, 0},     {"XFILES.3", false, 0},  {"FILES.99999999999", false, 0},
      {"FILES.9999999999", true, 9999999999},
  };
  for (const Case& c : cases) {
    // Set anew for each case, so a value left from the previous name cannot pass for a result.
    int64_t number = -1;
    EXPECT_EQ(NumberedName(c.name, "FILES.", number), c.numbered) << c.name;
    if (c.numbered) {
      EXPECT_EQ(number, c.number) << c.name;
    }
  }
}

}  // namespace
