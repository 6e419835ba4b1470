// The list file cannot be written: a full disk, a read-only or directory
// UPLOADS.<n>, a list directory gone. Callers must never see a partial list,
// and the work files of the board must survive every such run.
#include <filesystem>

#include "fault_support.h"

namespace {

struct FullDiskCase {
  const char* name;
  int uploads;           // lines of FILES.3; -1: no FILES.3 (the empty-day list)
  long file_size_limit;  // bytes any file of the run may reach
};

// Names the case in test listings instead of a dump of its bytes.
void PrintTo(const FullDiskCase& c, std::ostream* os) { *os << c.name; }

class FullDisk : public testing::TestWithParam<FullDiskCase> {};

// A full disk while UPLOADS.3 is written ends the run with error 101 and
// leaves neither a truncated UPLOADS.3 nor its temporary file behind.
TEST_P(FullDisk, EndsWithWriteErrorAndLeavesNoList) {
  const FullDiskCase& c = GetParam();
  Board board;
  std::vector<std::string> names;
  if (c.uploads >= 0) {
    WriteFile(board.List("FILES.3"), UploadLines(c.uploads));
    WriteFile(board.List("SIZE.3"), "1000\r\n2000\r\n");
    names = {"FILES.3", "SIZE.3"};
  }
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

  ProcessOptions options;
  options.file_size_limit = c.file_size_limit;
  const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);

  EXPECT_TRUE(EndedWith(r, 101, Stdout::kRuntimeError));
  EXPECT_TRUE(Unchanged(inputs));
  EXPECT_EQ(DirectoryNames(board.lists), names);
}

INSTANTIATE_TEST_SUITE_P(
    Fault, FullDisk,
    testing::Values(FullDiskCase{"ListBeyondTheLimit", 500, 4096},     // about 14 KB of list
                    FullDiskCase{"ListBeyondTheBuffer", 5000, 4096},   // about 140 KB: fails while FILES.3 is read
                    FullDiskCase{"EmptyDayBeyondTheLimit", -1, 100}),  // the limit falls inside the top rule
    [](const auto& info) { return std::string(info.param.name); });

class StaleListOutsideSweep : public testing::TestWithParam<FullDiskCase> {};

// A conference above the highest lies outside the sweep, so its old
// UPLOADS.13 is still there when the run begins; a write failure of the list
// being written must leave it whole.
TEST_P(StaleListOutsideSweep, SurvivesWriteFailureByteForByte) {
  const FullDiskCase& c = GetParam();
  Board board(12);
  std::vector<std::string> names = {"UPLOADS.13"};
  if (c.uploads >= 0) {
    WriteFile(board.List("FILES.3"), UploadLines(c.uploads));
    names.insert(names.begin(), "FILES.3");
  }
  const std::string old = "@X0B[@X09An old list of uploads@X0B]\r\n" + std::string(6000, 'Y') + "\r\n";
  WriteFile(board.List("UPLOADS.13"), old);
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

  ProcessOptions options;
  options.file_size_limit = c.file_size_limit;
  const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);

  EXPECT_TRUE(EndedWith(r, 101, Stdout::kRuntimeError));
  EXPECT_TRUE(Unchanged(inputs));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.13")), old);
  EXPECT_EQ(DirectoryNames(board.lists), names);
}

INSTANTIATE_TEST_SUITE_P(Fault, StaleListOutsideSweep,
                         testing::Values(FullDiskCase{"List", 500, 4096}, FullDiskCase{"EmptyDay", -1, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both variants create the list the same way; `with_uploads` picks the variant.
class ListInTheWay : public testing::TestWithParam<bool> {};

std::string VariantName(const testing::TestParamInfo<bool>& info) { return info.param ? "List" : "EmptyDay"; }

// A read-only UPLOADS.3 survives the sweep; the run must then end with error
// 5 and leave the sysop's protected file exactly as it was.
TEST_P(ListInTheWay, ReadOnlyListEndsWithAccessDenied) {
  Board board;
  std::vector<std::string> names = {"UPLOADS.3"};
  if (GetParam()) {
    WriteFile(board.List("FILES.3"), UploadLines(3));
    names.insert(names.begin(), "FILES.3");
  }
  const std::string kept = "@X0BThe sysop's own list, kept read-only\r\n";
  WriteFile(board.List("UPLOADS.3"), kept);
  MakeReadOnly(board.List("UPLOADS.3"));
  std::vector<std::string> watched = InputFiles(board, "3");
  watched.push_back(board.List("UPLOADS.3"));  // its mode as well as its bytes
  const Snapshot before = TakeSnapshot(watched);

  const ProcessResult r = RunUploadsBinary({board.config, "3"});

  EXPECT_TRUE(EndedWith(r, 5, Stdout::kRuntimeError));
  EXPECT_TRUE(Unchanged(before));
  EXPECT_EQ(DirectoryNames(board.lists), names);
}

// A directory where the list belongs: error 5, and the directory and what it
// holds stay.
TEST_P(ListInTheWay, DirectoryNamedLikeTheListEndsWithAccessDenied) {
  Board board;
  std::vector<std::string> names = {"UPLOADS.3"};
  if (GetParam()) {
    WriteFile(board.List("FILES.3"), UploadLines(3));
    names.insert(names.begin(), "FILES.3");
  }
  std::filesystem::create_directory(board.List("UPLOADS.3"));
  WriteFile(board.List("UPLOADS.3") + "/KEEP.TXT", "kept\r\n");
  std::vector<std::string> watched = InputFiles(board, "3");
  watched.push_back(board.List("UPLOADS.3"));
  watched.push_back(board.List("UPLOADS.3") + "/KEEP.TXT");
  const Snapshot before = TakeSnapshot(watched);

  const ProcessResult r = RunUploadsBinary({board.config, "3"});

  EXPECT_TRUE(EndedWith(r, 5, Stdout::kRuntimeError));
  EXPECT_TRUE(Unchanged(before));
  EXPECT_EQ(DirectoryNames(board.lists), names);
}

INSTANTIATE_TEST_SUITE_P(Fault, ListInTheWay, testing::Bool(), VariantName);

// The list directory vanishes between two nightly runs: the second run says
// so on the screen only (exit 1, nothing on stdout) and creates nothing.
TEST(Fault, ListDirectoryRemovedBetweenRunsEndsWithOne) {
  Board board;
  WriteFile(board.List("FILES.3"), UploadLines(2));
  const ProcessResult first = RunUploadsBinary({board.config, "3"});
  ASSERT_TRUE(EndedWith(first, 0, Stdout::kEmpty));
  ASSERT_TRUE(PathExists(board.List("UPLOADS.3")));

  std::filesystem::remove_all(board.lists);
  const Snapshot inputs = TakeSnapshot({board.config, board.pcb + "/PCBOARD.DAT"});
  const ProcessResult second = RunUploadsBinary({board.config, "3"});

  EXPECT_TRUE(EndedWith(second, 1, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(inputs));
  EXPECT_FALSE(PathExists(board.lists));
  EXPECT_EQ(DirectoryNames(board.root.path), (std::vector<std::string>{"board.cnf", "pcb"}));
}

}  // namespace
