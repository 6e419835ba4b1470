// The order of a whole run's calls that decide what a power cut leaves: the
// list's data before its name, the directory after the name, and the
// directory once more after the last erase of another spelling of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "calls.h"
#include "platform/temporary.h"
#include "run/run.h"
#include "test_support.h"

namespace {

// The leaf of a path.
std::string Leaf(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

TEST(CallOrder, TheDirectoryIsFlushedAfterTheLastEraseOfAnotherSpelling) {
  const struct {
    const char* what;
    std::vector<std::string> old_lists;
    std::vector<std::string> order;
  } cases[] = {
      {"yesterday's list in another case too", {"UPLOADS.3", "uploads.3", "Uploads.3"},
       {"flush the list", "rename to UPLOADS.3", "flush the directory", "erase Uploads.3", "erase uploads.3",
        "flush the directory"}},
      {"yesterday's list alone", {"UPLOADS.3"}, {"flush the list", "rename to UPLOADS.3", "flush the directory"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    WriteFile(b.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
    for (const std::string& name : c.old_lists) WriteFile(b.List(name), "yesterday's list\r\n");
    std::vector<std::string> order;
    Console console;
    Ending end;
    {
      const Interposer watch([&](const Call& call) {
        const std::string leaf = Leaf(call.path);
        if (call.name == "fsync")
          order.push_back(call.path == b.lists ? "flush the directory" : "flush the list");
        if (call.name == "renameat") order.push_back("rename to " + leaf);
        // The lock file's erase is no list's.
        if (call.name == "unlinkat" && platform::temporary::Read(leaf, {}).kind != platform::temporary::Kind::kLock)
          order.push_back("erase " + leaf);
        return 0;
      });
      end = RunUploads({b.config, "3"}, console);
    }
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(order, c.order);
    EXPECT_EQ(DirectoryNames(b.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3"}));
  }
}

}  // namespace
