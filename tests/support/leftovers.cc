/*
 * Fills one list directory with files that must stay, files that must go and another writer's
 * unplaced list, then does one run and compares the names left with those expected. The other
 * writer's handle stays open across that run and is dropped only afterwards, for a second
 * comparison. Both comparisons take in the whole directory, so a file wrongly kept fails as surely
 * as one wrongly erased.
 */
#include "leftovers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board.h"
#include "run/run.h"
#include "settings/config.h"
#include "test_support.h"

namespace {

std::vector<std::string> Sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

void CheckLeftoversGoByTheirWritersLocks(uint64_t live_pid) {
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  const std::string live = std::to_string(live_pid);
  const std::vector<std::string> others = {
      ".report.1-0123456789abcdef.tmp",
      ".UPLOADS.3.TXT.1-0123456789abcdef.tmp",  // no conference number there
      ".UPLOADS.lock",
      ".report." + live + "-0123456789abcdef.lock",
  };
  // With live_pid 4242 the last name becomes ".uploads.5.4242-0.tmp": a process that is alive must
  // not be enough to keep a file.
  const std::vector<std::string> leftovers = {
      ".UPLOADS.3." + live + "-0123456789abcdef-0000000000000001.tmp",  // no lock file at all
      ".UPLOADS.4." + live + "-fedcba9876543210-0000000000000002.tmp",  // a lock file nobody holds...
      ".uploads." + live + "-fedcba9876543210.lock",                     // ...in another case
      ".uploads.5." + live + "-0.tmp",                                   // an earlier run's form
  };
  // The text lets the check after the run notice a file that was rewritten, not just one that
  // vanished.
  for (const std::string& name : others) WriteFile(board.List(name), "someone's\r\n");
  for (const std::string& name : leftovers) WriteFile(board.List(name), "");

  // A run still going: its list sealed under its temporary name, its lock held.
  TestDisk going;
  ASSERT_EQ(EnterListDirectory(going, board.lists), platform::kOk);
  platform::FileHandle list;
  ASSERT_EQ(platform::CreateReplacement(going, "UPLOADS.9", list), platform::kOk);
  // 15 counts the 13 characters and CR LF, without the terminating null.
  ASSERT_EQ(platform::Write(*list, "being written\r\n", 15), platform::kOk);
  ASSERT_EQ(platform::SealReplacement(list), platform::kOk);
  // The names still held are found by elimination, which has to happen before the run adds
  // UPLOADS.3.
  std::vector<std::string> held;
  for (const std::string& name : DirectoryNames(board.lists))
    if (name != "FILES.3" && std::count(others.begin(), others.end(), name) == 0 &&
        std::count(leftovers.begin(), leftovers.end(), name) == 0)
      held.push_back(name);
  ASSERT_EQ(held.size(), 2u) << "the list and the lock of the run still going";

  Console console;
  const Ending end = RunUploads({board.config, "3"}, console);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.runtime_error);
  std::vector<std::string> stay = others;
  stay.insert(stay.end(), held.begin(), held.end());
  stay.push_back("FILES.3");
  stay.push_back("UPLOADS.3");
  EXPECT_EQ(Sorted(DirectoryNames(board.lists)), Sorted(stay));
  for (const std::string& name : others) EXPECT_EQ(ReadFile(board.List(name)), "someone's\r\n") << name;

  list.reset();  // the run still going ends without placing its list
  // Built without the held names, and UPLOADS.9 must not appear either.
  std::vector<std::string> after = others;
  after.push_back("FILES.3");
  after.push_back("UPLOADS.3");
  EXPECT_EQ(Sorted(DirectoryNames(board.lists)), Sorted(after));
}
