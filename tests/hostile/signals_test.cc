// A nightly run ended from outside: the scheduler's time-out, a hangup, the
// sysop's interrupt, or SIGKILL, in a container too. Whatever ends it, no
// temporary list stays, or the next run takes it away; the work files and
// the lists already in place stay as they were, and the scheduler learns
// from the exit status which signal it was.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "hostile_support.h"
#include "platform/platform.h"
#include "settings/config.h"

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

// A sealed list of a run still going, made in this process on a disk of its
// own, its lock held; the names it added to `lists`.
std::vector<std::string> ListOfARunStillGoing(const std::string& lists, platform::DiskHandle& disk,
                                              platform::FileHandle& list) {
  const std::vector<std::string> before = DirectoryNames(lists);
  disk = platform::NewDisk();
  EXPECT_EQ(EnterListDirectory(*disk, lists), platform::kOk);
  EXPECT_EQ(platform::CreateReplacement(*disk, "UPLOADS.4", list), platform::kOk);
  EXPECT_EQ(platform::Write(*list, "a list being written", 20), platform::kOk);
  EXPECT_EQ(platform::SealReplacement(list), platform::kOk);
  std::vector<std::string> added;
  for (const std::string& name : DirectoryNames(lists))
    if (std::find(before.begin(), before.end(), name) == before.end()) added.push_back(name);
  return added;
}

// SIGKILL cannot be caught: what the killed run leaves, the next run in that
// directory clears away, and so it does with the leftovers of runs of an
// earlier form, whatever process they name, living or not: no lock of a
// writer stands for any of them. A sealed list of a run still going, whose
// lock is held (this test process stands for one), is never touched.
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

  const std::string dead = std::to_string(DeadProcessId());
  const std::vector<std::string> leftovers = {
      "." "UPLOADS.3." + dead + "-3f6c0a9b5e2d4187.tmp",
      ".uploads.5." + dead + "-0.tmp",
      ".UPLOADS.6.1-0123456789abcdef.tmp",  // process 1 lives
      ".UPLOADS.7." + std::to_string(getpid()) + "-0123456789abcdef-0123456789abcdef.tmp",  // and so does this one
  };
  for (const std::string& name : leftovers) WriteFile(b.board.List(name), "half a list");
  platform::DiskHandle going;
  platform::FileHandle list;
  const std::vector<std::string> held = ListOfARunStillGoing(b.board.lists, going, list);
  ASSERT_EQ(held.size(), 2u) << "its sealed list and its lock file";

  WriteFile(b.board.List("FILES.3"), UploadLines(9));
  const Snapshot small = TakeSnapshot(b.watched);
  const ProcessResult next = RunUploadsBinary({b.board.config, "3"});

  EXPECT_TRUE(EndedWith(next, 0, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(small));
  std::vector<std::string> want = held;
  for (const char* name : {"FILES.3", "SIZE.3", "UPLOADS.3", "UPLOADS.99"}) want.push_back(name);
  std::sort(want.begin(), want.end());
  EXPECT_EQ(DirectoryNames(b.board.lists), want);
  EXPECT_EQ(ReadFile(b.board.List("UPLOADS.3")), ExpectedList(9, "     3.000"));
}

// True once nobody holds the lock of the lock file `path`.
bool LockLetGo(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool free = flock(fd, LOCK_SH | LOCK_NB) == 0;
  close(fd);
  return free;
}

// In a PID namespace of its own every run is process 1, as in a container
// started for each night's event: a run killed there leaves its sealed list
// and its lock file under process 1, and the next run, process 1 again in
// another namespace, takes both away.
TEST(Hostile, ARunKilledInAContainerIsClearedByTheNextOne) {
  ProcessOptions options;
  options.use_wrapper = false;  // the uploads binary must be the namespace's first process
  options.timeout_seconds = 600;
  if (RunProcess("unshare", {"-pf", "true"}, options).exit_code != 0)
    GTEST_SKIP() << "unshare -pf is not allowed here: it needs root or user namespaces";
  Board board;
  WriteFile(board.List("FILES.3"), UploadLines(3));
  WriteFile(board.List("FILES.4"), LongFilesList());
  // Killed with unshare, it dies with it.
  RunningProcess run =
      StartProcess("unshare", {"-pf", "--kill-child=SIGKILL", UploadsBinary(), board.config, "3-4"}, options);
  // Conference 3's list is sealed under its temporary name while 4's is written.
  const std::regex sealed(R"(\.UPLOADS\.3\.1-[0-9a-f]{16}-[0-9a-f]{16}\.tmp)");
  const std::regex lock(R"(\.UPLOADS\.1-[0-9a-f]{16}\.lock)");
  const timespec pause{0, 200'000};
  std::string lock_name;
  bool seen = false;
  while (!seen && StillRunning(run)) {
    bool list = false;
    for (const std::string& name : DirectoryNames(board.lists)) {
      list = list || std::regex_match(name, sealed);
      if (std::regex_match(name, lock)) lock_name = name;
    }
    seen = list && !lock_name.empty();
    if (!seen) nanosleep(&pause, nullptr);
  }
  ASSERT_TRUE(seen) << "the run ended before its first list was sealed";
  kill(run.pid, SIGKILL);
  FinishProcess(run);
  for (int i = 0; i < 50000 && !LockLetGo(board.List(lock_name)); ++i) nanosleep(&pause, nullptr);
  ASSERT_TRUE(LockLetGo(board.List(lock_name))) << "the killed run still holds its lock";
  const std::vector<std::string> left = DirectoryNames(board.lists);
  ASSERT_TRUE(std::any_of(left.begin(), left.end(), [&](const std::string& name) { return std::regex_match(name, sealed); }) &&
              PathExists(board.List(lock_name)))
      << "the killed run left no sealed list and lock file of process 1";

  WriteFile(board.List("FILES.4"), UploadLines(2));
  const ProcessResult next = RunProcess("unshare", {"-pf", UploadsBinary(), board.config, "3-4"}, options);

  EXPECT_EQ(next.exit_code, 0) << next.err;
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "FILES.4", "UPLOADS.3", "UPLOADS.4"}))
      << "a temporary or lock file left";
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
