// Several conferences in one run, without a terminal: a list of numbers, a
// range, ALL. Each list must be what a run of its conference alone writes,
// the sweep must spare every list asked for and nothing above the highest,
// and a refused argument or a failing list must leave the board as it was.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "fault_support.h"

namespace {

// FILES.<k> of `count` uploads named after their conference, and a SIZE.<k>.
void WriteUploads(const Board& board, int conference, int count) {
  const std::string k = std::to_string(conference);
  std::string files;
  char line[40];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "C:\\UP\\C%02dF%03d.ZIP\r\n", conference, i);
    files += line;
  }
  WriteFile(board.List("FILES." + k), files);
  WriteFile(board.List("SIZE." + k), std::to_string(1000 * (conference + 1)) + "\r\n" + std::to_string(count) + "\r\n");
}

// An old list of each conference from `first` to `last`, each its own bytes.
std::map<std::string, std::string> WriteOldLists(const Board& board, int first, int last) {
  std::map<std::string, std::string> old;
  for (int k = first; k <= last; ++k) {
    const std::string name = "UPLOADS." + std::to_string(k);
    old[name] = "@X0BYesterday's list of conference " + std::to_string(k) + "\r\n";
    WriteFile(board.List(name), old[name]);
  }
  return old;
}

// What a run of this one conference writes on a copy of the board's work
// files: a board of its own with the same highest conference.
std::string ListOfRunAlone(const Board& board, int high_conference, int conference) {
  Board alone(high_conference);
  const std::string k = std::to_string(conference);
  for (const std::string& name : {"FILES." + k, "SIZE." + k})
    if (PathExists(board.List(name))) std::filesystem::copy_file(board.List(name), alone.List(name));
  const ProcessResult r = RunUploadsBinary({alone.config, k});
  EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty)) << "conference " << k << " alone";
  return ReadFile(alone.List("UPLOADS." + k));
}

// Every list of `written` is byte for byte the list of its conference's run alone.
void ExpectListsAsAlone(const Board& board, int high_conference, const std::vector<int>& written) {
  for (int k : written) {
    SCOPED_TRACE("UPLOADS." + std::to_string(k));
    const std::string list = ReadFile(board.List("UPLOADS." + std::to_string(k)));
    EXPECT_FALSE(list.empty());
    EXPECT_TRUE(list == ListOfRunAlone(board, high_conference, k)) << "not the list of a run of its own";
  }
}

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Several, AListOfNumbersWritesEachAndSweepsTheRest) {
  Board board(12);
  WriteUploads(board, 0, 3);
  WriteUploads(board, 3, 9);  // three rows, the last one short
  WriteUploads(board, 5, 2);  // not asked for: its old list goes all the same
  // No FILES.7: the empty day.
  const auto old = WriteOldLists(board, 0, 13);
  WriteFile(board.List("uploads.3"), "another spelling of the old list\r\n");
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "0"));

  const ProcessResult r = RunUploadsBinary({board.config, "0,3,7"});

  ASSERT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(inputs));
  EXPECT_EQ(DirectoryNames(board.lists),
            Sorted({"FILES.0", "FILES.3", "FILES.5", "SIZE.0", "SIZE.3", "SIZE.5", "UPLOADS.0", "UPLOADS.3",
                    "UPLOADS.7", "UPLOADS.13"}));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.7")), ExpectedEmptyDay());
  EXPECT_EQ(ReadFile(board.List("UPLOADS.13")), old.at("UPLOADS.13")) << "above the highest: no sweep";
  ExpectListsAsAlone(board, 12, {0, 3, 7});
}

TEST(Several, ARangeGivesTheEmptyDayWhereNoFilesAre) {
  Board board(12);
  WriteUploads(board, 4, 5);
  WriteUploads(board, 11, 1);
  const auto old = WriteOldLists(board, 0, 12);

  const ProcessResult r = RunUploadsBinary({board.config, "3-5,9-9,4"});

  ASSERT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_EQ(DirectoryNames(board.lists), Sorted({"FILES.11", "FILES.4", "SIZE.11", "SIZE.4", "UPLOADS.3",
                                                 "UPLOADS.4", "UPLOADS.5", "UPLOADS.9"}));
  for (const char* name : {"UPLOADS.3", "UPLOADS.5", "UPLOADS.9"})
    EXPECT_EQ(ReadFile(board.List(name)), ExpectedEmptyDay()) << name;
  ExpectListsAsAlone(board, 12, {3, 4, 5, 9});
}

TEST(Several, AllListsTheFilesUpToTheHighestOnly) {
  Board board(12);
  WriteUploads(board, 1, 4);
  WriteUploads(board, 12, 6);
  WriteUploads(board, 13, 2);  // above the highest: neither listed nor swept
  WriteFile(board.List("files.7"), "C:\\UP\\LOWER.ZIP\r\n");  // a FILES.<k> in any case of its name
  WriteFile(board.List("FILES.05"), "C:\\UP\\NOTFORMED.ZIP\r\n");  // no name the run forms
  std::filesystem::create_directory(board.List("FILES.9"));    // no file: not listed
  WriteFile(board.List("SIZE.2"), "100\r\n");                   // sizes alone list nothing
  const auto old = WriteOldLists(board, 0, 13);
  const std::vector<std::string> untouched = {board.List("FILES.13"), board.List("SIZE.13"),
                                              board.List("UPLOADS.13"), board.List("FILES.05"),
                                              board.List("FILES.9")};
  const Snapshot kept = TakeSnapshot(untouched);

  for (const char* all : {"ALL", "all", "aLl"}) {
    SCOPED_TRACE(all);
    const ProcessResult r = RunUploadsBinary({board.config, all});
    ASSERT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
    EXPECT_TRUE(Unchanged(kept));
    EXPECT_EQ(DirectoryNames(board.lists),
              Sorted({"FILES.1", "FILES.12", "FILES.13", "FILES.05", "FILES.9", "SIZE.1", "SIZE.12", "SIZE.13",
                      "SIZE.2", "UPLOADS.1", "UPLOADS.12", "UPLOADS.13", "UPLOADS.7", "files.7"}));
  }
  ExpectListsAsAlone(board, 12, {1, 12});
  // The lower-case work file is read as a run of conference 7 alone reads it.
  Board alone(12);
  WriteFile(alone.List("files.7"), "C:\\UP\\LOWER.ZIP\r\n");
  ASSERT_TRUE(EndedWith(RunUploadsBinary({alone.config, "7"}), 0, Stdout::kEmpty));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.7")), ReadFile(alone.List("UPLOADS.7")));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.7")), ExpectedList(ListLook{}, {InCell("LOWER.ZIP")}, "         0"));
}

TEST(Several, AllWithoutAnyFilesErasesTheOldListsAndWritesNone) {
  Board board(12);
  const auto old = WriteOldLists(board, 0, 13);
  WriteFile(board.List("SIZE.4"), "100\r\n");
  WriteUploads(board, 20, 3);  // far above the highest

  const ProcessResult r = RunUploadsBinary({board.config, "ALL"});

  ASSERT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_EQ(DirectoryNames(board.lists), Sorted({"FILES.20", "SIZE.20", "SIZE.4", "UPLOADS.13"}));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.13")), old.at("UPLOADS.13"));
}

struct RefusedCase {
  const char* argument;
  const char* shown = nullptr;  // on the screen, when not the argument as given (quoted where it has blanks)
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << '"' << c.argument << '"'; }

class RefusedArgument : public testing::TestWithParam<RefusedCase> {};

// Anything but conferences of the board: exit 2 with the argument on the
// screen, and not a byte of the board changed, nor a file added.
TEST_P(RefusedArgument, EndsWithTwoAndTouchesNothing) {
  const RefusedCase& c = GetParam();
  Board board(12);
  WriteUploads(board, 3, 4);
  WriteUploads(board, 13, 1);
  WriteOldLists(board, 0, 13);
  const auto before = TreeSnapshot(board.root.path);

  const ProcessResult r = RunUploadsBinary({board.config, c.argument});

  EXPECT_TRUE(EndedWith(r, 2, Stdout::kEmpty));
  EXPECT_EQ(TreeSnapshot(board.root.path), before);
  // The screen's rows come without their trailing blanks.
  std::string message = "INVALID CONFERENCE " + std::string(c.shown ? c.shown : c.argument);
  message.erase(message.find_last_not_of(' ') + 1);
  EXPECT_NE(r.err.find("\xC2\xBB " + message + "\n"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Several, RefusedArgument,
    testing::Values(RefusedCase{"13"}, RefusedCase{"-1"}, RefusedCase{"+13", "13"}, RefusedCase{"3x"},
                    RefusedCase{"", "''"}, RefusedCase{" ", "' '"}, RefusedCase{"0,13"}, RefusedCase{"13,0"},
                    RefusedCase{"3-13"}, RefusedCase{"12-13"}, RefusedCase{"5-3"}, RefusedCase{"3,"},
                    RefusedCase{",3"}, RefusedCase{","}, RefusedCase{"3,,4"}, RefusedCase{"3-"},
                    RefusedCase{"-3"}, RefusedCase{"-"}, RefusedCase{"-3-5"}, RefusedCase{"1,-3"},
                    RefusedCase{"3-4-5"}, RefusedCase{"a-b"}, RefusedCase{"3 ,4", "'3 ,4'"}, RefusedCase{"3;4"},
                    RefusedCase{"3 4", "'3 4'"}, RefusedCase{"0-2147483648"}, RefusedCase{"0,99999999999"},
                    RefusedCase{"ALLE"}, RefusedCase{"AL"}, RefusedCase{" ALL", "' ALL'"}, RefusedCase{"ALL ", "'ALL '"},
                    RefusedCase{"ALL,3"}, RefusedCase{"0-ALL"}, RefusedCase{"*"}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return "Case" + std::to_string(info.index); });

class FullDiskOnTheLastList : public testing::TestWithParam<const char*> {};

// The first lists are sealed when the last one meets a full disk: the run
// ends with 101, and every old list, the swept ones too, stays whole, with
// no temporary of any list left behind.
TEST_P(FullDiskOnTheLastList, KeepsEveryOldListAndLeavesNoTemporary) {
  Board board(12);
  WriteUploads(board, 0, 2);
  WriteUploads(board, 3, 5);
  WriteUploads(board, 7, 500);  // about 14 KB of list
  WriteOldLists(board, 0, 13);
  const auto before = TreeSnapshot(board.root.path);

  ProcessOptions options;
  options.file_size_limit = 4096;
  const ProcessResult r = RunUploadsBinary({board.config, GetParam()}, options);

  EXPECT_TRUE(EndedWith(r, 101, Stdout::kRuntimeError));
  EXPECT_EQ(TreeSnapshot(board.root.path), before);
}

INSTANTIATE_TEST_SUITE_P(Several, FullDiskOnTheLastList, testing::Values("0,3,7", "ALL", "0-7"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.index == 0 ? "List" : info.index == 1 ? "All" : "Range");
                         });

}  // namespace
