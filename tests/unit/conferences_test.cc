// The second argument: one conference, a list of numbers and ranges, or ALL.
#include "run/conferences.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list/conference_files.h"

namespace {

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
      EXPECT_EQ(s.numbers, c.numbers);
    } else {
      EXPECT_EQ(s.shown, c.shown);
    }
  }
  for (const char* all : {"ALL", "all", "All", "aLl"}) {
    const ConferenceSelection s = SelectConferences(all, board);
    EXPECT_TRUE(s.accepted && s.all) << all;
  }
}

TEST(NumberedName, TheStemInAnyCaseAndANumberAsTheNamesAreFormed) {
  struct Case {
    const char* name;
    bool numbered;
    int64_t number;
  };
  const std::vector<Case> cases = {
      {"FILES.3", true, 3},       {"files.12", true, 12},  {"Files.0", true, 0},
      {"FILES.03", false, 0},     {"FILES.", false, 0},    {"FILES.3A", false, 0},
      {"FILES.-1", false, 0},     {"XFILES.3", false, 0},  {"FILES.99999999999", false, 0},
      {"FILES.9999999999", true, 9999999999},
  };
  for (const Case& c : cases) {
    int64_t number = -1;
    EXPECT_EQ(NumberedName(c.name, "FILES.", number), c.numbered) << c.name;
    if (c.numbered) {
      EXPECT_EQ(number, c.number) << c.name;
    }
  }
}

}  // namespace
