// The dry run's system calls: it reads and lists, and never makes, changes,
// locks or erases an entry, not even a temporary or a lock file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "board.h"
#include "calls.h"
#include "run/run.h"
#include "test_support.h"

namespace {

TEST(CheckCalls, NoCallThatWritesRenamesErasesOrLocks) {
  Board b;
  WriteFile(b.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  WriteFile(b.List("SIZE.3"), "100\r\n");
  for (const char* name : {"UPLOADS.1", "UPLOADS.3", "uploads.3"}) WriteFile(b.List(name), "yesterday's list\r\n");
  const std::set<std::string_view> changing = {"unlinkat", "renameat", "linkat", "fsync", "fchown", "fchmod", "flock"};
  std::vector<std::string> seen;
  Console console;
  Ending end;
  {
    const Interposer watch([&](const Call& call) {
      // Only standard output, which no name opened, is written.
      if (changing.count(call.name) != 0 || (call.name == "write" && !call.path.empty()))
        seen.push_back(std::string(call.name) + " " + call.path);
      return 0;
    });
    end = RunUploads({"--check", "--combined", "ALL.TXT", "--json", "night.json", "--atom", "feed.xml", b.config, "3"},
                     console);
  }
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(seen, std::vector<std::string>{});
  EXPECT_EQ(DirectoryNames(b.lists),
            (std::vector<std::string>{"FILES.3", "SIZE.3", "UPLOADS.1", "UPLOADS.3", "uploads.3"}));
}

}  // namespace
