// Two runs at once in one list directory: the board's event and the sysop by
// hand, or two events for two conferences. Both end with 0, and every list
// that stands in the directory afterwards is complete.
#include <time.h>

#include <filesystem>

#include <map>
#include <string>
#include <vector>

#include "hostile_support.h"

namespace {

// A second run starts while the first writes a long one, each on a board
// file whose highest conference keeps its sweep off the other's list: the
// first, of conference 0, has no other to sweep, and the second sweeps 0 to
// 2 while the first list has no name yet.
TEST(Hostile, ASecondRunWhileTheFirstWritesALongList) {
  Board board;
  WriteFile(board.List("FILES.0"), LongFilesList());
  WriteFile(board.List("FILES.3"), UploadLines(5));
  WriteFile(board.List("SIZE.3"), "100\r\n");
  const std::string second_config = SecondConfig(board, 3);
  const std::string first_config = board.root / "first.cnf";
  std::vector<std::string> lines(300, "0");
  lines[51] = "COM1:";
  lines[52] = "38400";
  lines[107] = "0";
  const std::string first_pcb = board.root / "pcb-first";
  std::filesystem::create_directories(first_pcb);
  WriteFile(first_pcb + "/PCBOARD.DAT", Board::Lines(lines));
  std::vector<std::string> values = board.values;
  values[8] = first_pcb;
  WriteFile(first_config, Board::Lines(values));
  ProcessOptions options;
  options.timeout_seconds = 600;

  RunningProcess first = StartUploadsBinary({first_config, "0"}, options);
  const timespec pause{0, 200'000};
  while (StillRunning(first) && !WritesInDirectory(first.pid, board.lists)) nanosleep(&pause, nullptr);
  const ProcessResult second = RunUploadsBinary({second_config, "3"}, options);
  const ProcessResult long_run = FinishProcess(first);

  EXPECT_TRUE(EndedWith(second, 0, Stdout::kEmpty));
  EXPECT_TRUE(EndedWith(long_run, 0, Stdout::kEmpty));
  EXPECT_EQ(DirectoryNames(board.lists),
            (std::vector<std::string>{"FILES.0", "FILES.3", "SIZE.3", "UPLOADS.0", "UPLOADS.3"}));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), ExpectedList(5, "       100"));
  const std::string list = ReadFile(board.List("UPLOADS.0"));
  EXPECT_EQ(list.size(), ExpectedList(kLongListUploads, "         0").size());
  EXPECT_TRUE(list == ExpectedList(kLongListUploads, "         0")) << "the long list is not whole";
}

struct PairCase {
  const char* name;
  const char* first;
  const char* second;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.name; }

class RunsAtOnce : public testing::TestWithParam<PairCase> {};

// A hundred pairs started together. Each run's sweep may erase the other's
// list, but never makes a run fail, and no list in place is ever partial.
TEST_P(RunsAtOnce, BothEndWithZeroAndEveryListIsWhole) {
  const PairCase& c = GetParam();
  Board board;
  WriteFile(board.List("FILES.3"), UploadLines(40));
  WriteFile(board.List("SIZE.3"), "1000\r\n");
  WriteFile(board.List("FILES.5"), UploadLines(13));
  const std::map<std::string, std::string> expected = {{"UPLOADS.3", ExpectedList(40, "     1.000")},
                                                       {"UPLOADS.5", ExpectedList(13, "         0")}};
  const Snapshot inputs = TakeSnapshot({board.config, board.List("FILES.3"), board.List("SIZE.3"), board.List("FILES.5")});
  ProcessOptions options;
  options.timeout_seconds = 300;
  int failures = 0;
  for (int pair = 0; pair < 100 && failures < 3; ++pair) {
    SCOPED_TRACE(testing::Message() << "pair " << pair);
    RunningProcess a = StartUploadsBinary({board.config, c.first}, options);
    RunningProcess b = StartUploadsBinary({board.config, c.second}, options);
    const ProcessResult ra = FinishProcess(a);
    const ProcessResult rb = FinishProcess(b);
    const bool ok_a = EndedWith(ra, 0, Stdout::kEmpty);
    const bool ok_b = EndedWith(rb, 0, Stdout::kEmpty);
    EXPECT_TRUE(EndedWith(ra, 0, Stdout::kEmpty));
    EXPECT_TRUE(EndedWith(rb, 0, Stdout::kEmpty));
    for (const std::string& name : DirectoryNames(board.lists)) {
      if (name.rfind("FILES.", 0) == 0 || name.rfind("SIZE.", 0) == 0) continue;
      const auto it = expected.find(name);
      if (it == expected.end()) {
        ADD_FAILURE() << "left in the list directory: " << name;
        ++failures;
        continue;
      }
      EXPECT_TRUE(ReadFile(board.List(name)) == it->second) << name << " is not whole";
    }
    if (!ok_a || !ok_b) ++failures;
  }
  EXPECT_TRUE(Unchanged(inputs));
}

INSTANTIATE_TEST_SUITE_P(Hostile, RunsAtOnce,
                         testing::Values(PairCase{"OtherConferences", "3", "5"}, PairCase{"SameConference", "3", "3"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
