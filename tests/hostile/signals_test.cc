// A nightly run ended from outside: the scheduler's time-out, a hangup, the
// sysop's interrupt, or SIGKILL. Whatever ends it, no temporary list stays,
// the work files and the lists already in place stay as they were, and the
// scheduler learns from the exit status which signal it was.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostile_support.h"

namespace {

// A list no run of this board touches: its conference is above the highest.
const std::string kKeptList = "@X0BAn old list of conference 99\r\n";

// The board of a long list, and what must survive any run on it.
struct LongBoard {
  Board board;
  std::vector<std::string> watched;
  LongBoard() {
    WriteFile(board.List("FILES.3"), LongFilesList());
    WriteFile(board.List("SIZE.3"), "1000\r\n2000\r\n");
    WriteFile(board.List("UPLOADS.99"), kKeptList);
    watched = InputFiles(board, "3");
    watched.push_back(board.List("UPLOADS.99"));
  }
};

struct SignalCase {
  const char* name;
  int signal;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class EndingSignal : public testing::TestWithParam<SignalCase> {};

// Sent while the list is being written: the run ends by that very signal
// (the shell shows 128 + its number) and leaves nothing of its own.
TEST_P(EndingSignal, LeavesNothingAndEndsByTheSignal) {
  LongBoard b;
  const Snapshot before = TakeSnapshot(b.watched);
  ProcessOptions options;
  options.timeout_seconds = 600;  // the whole list under valgrind, should the signal miss
  bool sent = false;
  ProcessResult r;
  for (int attempt = 0; attempt < 5 && !sent; ++attempt) {
    RunningProcess run = StartUploadsBinary({b.board.config, "3"}, options);
    sent = SignalWhileWriting(run, b.board.lists, GetParam().signal);
    r = FinishProcess(run);
    if (!sent) std::filesystem::remove(b.board.List("UPLOADS.3"));  // it was done before the test looked
  }
  ASSERT_TRUE(sent) << "every run ended before it could be interrupted";

  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.signal, GetParam().signal);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(Unchanged(before));
  EXPECT_EQ(DirectoryNames(b.board.lists), (std::vector<std::string>{"FILES.3", "SIZE.3", "UPLOADS.99"}));
}

INSTANTIATE_TEST_SUITE_P(Hostile, EndingSignal,
                         testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Termination", SIGTERM},
                                         SignalCase{"Hangup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

// SIGKILL cannot be caught: what the killed run leaves, the next run in that
// directory clears away, and a temporary list of a run still going (this
// test process stands for one) is never touched.
TEST(Hostile, WhatAKilledRunLeavesTheNextRunRemoves) {
  LongBoard b;
  const Snapshot before = TakeSnapshot(b.watched);
  ProcessOptions options;
  options.timeout_seconds = 600;
  RunningProcess run = StartUploadsBinary({b.board.config, "3"}, options);
  const bool sent = SignalWhileWriting(run, b.board.lists, SIGKILL);
  const ProcessResult killed = FinishProcess(run);
  if (sent) {
    EXPECT_EQ(killed.signal, SIGKILL);
  }
  EXPECT_TRUE(Unchanged(before));

  // What a run on a file system without unnamed files, killed the same way,
  // leaves: its temporary under its own process id, which no process has now.
  const std::string dead = std::to_string(DeadProcessId());
  const std::vector<std::string> leftovers = {"." "UPLOADS.3." + dead + "-3f6c0a9b5e2d4187.tmp",
                                              ".uploads.5." + dead + "-0.tmp"};  // an earlier run's form
  for (const std::string& name : leftovers) WriteFile(b.board.List(name), "half a list");
  const std::string running = ".UPLOADS.4." + std::to_string(getpid()) + "-0123456789abcdef.tmp";
  WriteFile(b.board.List(running), "a list being written");

  WriteFile(b.board.List("FILES.3"), UploadLines(9));
  const Snapshot small = TakeSnapshot(b.watched);
  const ProcessResult next = RunUploadsBinary({b.board.config, "3"});

  EXPECT_TRUE(EndedWith(next, 0, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(small));
  EXPECT_EQ(DirectoryNames(b.board.lists),
            (std::vector<std::string>{running, "FILES.3", "SIZE.3", "UPLOADS.3", "UPLOADS.99"}));
  EXPECT_EQ(ReadFile(b.board.List(running)), "a list being written");
  EXPECT_EQ(ReadFile(b.board.List("UPLOADS.3")), ExpectedList(9, "     3.000"));
}

// A list the sysop made read-only, and standard output to a log reader that
// has gone: the run ends with its error 5, not with SIGPIPE.
TEST(Hostile, AGoneReaderOfStandardOutputChangesNoExitCode) {
  Board board;
  WriteFile(board.List("FILES.3"), UploadLines(3));
  WriteFile(board.List("UPLOADS.3"), "@X0BThe sysop's own list\r\n");
  MakeReadOnly(board.List("UPLOADS.3"));
  std::vector<std::string> watched = InputFiles(board, "3");
  watched.push_back(board.List("UPLOADS.3"));
  const Snapshot before = TakeSnapshot(watched);
  ProcessOptions options;
  options.stdout_closed = true;

  const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);

  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.exit_code, 5);
  // With no terminal the screen's text says why on standard error.
  EXPECT_NE(r.err.find("\xE2\x96\xA0 Processing file[s] : "), std::string::npos) << r.err;
  EXPECT_TRUE(Unchanged(before));
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3"}));
}

}  // namespace
