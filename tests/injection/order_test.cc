// The order of a whole run's calls that decide what a power cut leaves: the
// list's data before its name, the directory after the name, and the
// directory once more after the last erase of another spelling of the list.
// A run of several files starts every file's flush before it waits for any,
// and flushes each directory once for all the names placed in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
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

TEST(CallOrder, SeveralFilesAreFlushedTogetherAndEachDirectoryOnce) {
  const struct {
    const char* what;
    std::vector<std::string> words;      // the options and the conference
    std::vector<std::string> old_lists;  // in the list directory
    std::vector<std::string> order;
  } cases[] = {
      {"three lists, the combined file and a sweep",
       {"--combined", "ALL.TXT", "1-3"},
       {"UPLOADS.1", "UPLOADS.7"},
       {"start", "start", "start", "start", "wait UPLOADS.1", "wait UPLOADS.2", "wait UPLOADS.3", "wait ALL.TXT",
        "erase UPLOADS.7", "place UPLOADS.1", "place UPLOADS.2", "place UPLOADS.3", "place ALL.TXT",
        "flush the list directory"}},
      {"the night's file in a directory of its own",
       {"--json", "..\\night\\NIGHT.JSN", "1-2"},
       {},
       {"start", "start", "start", "wait UPLOADS.1", "wait UPLOADS.2", "wait NIGHT.JSN", "place UPLOADS.1",
        "place UPLOADS.2", "place NIGHT.JSN", "flush the list directory", "flush night"}},
      {"other spellings of two lists",
       {"1-2"},
       {"uploads.1", "UPLOADS.2", "Uploads.2"},
       {"start", "start", "wait UPLOADS.1", "wait UPLOADS.2", "place UPLOADS.1", "place UPLOADS.2",
        "flush the list directory", "erase uploads.1", "erase Uploads.2", "flush the list directory"}},
  };
  // A temporary of the replacement rule, and the leaf it replaces.
  const std::regex temporary(R"(\.(.+)\.[0-9]+-[0-9a-f]{16}-[0-9a-f]{16}\.tmp)");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    std::filesystem::create_directory(b.root / "night");
    for (const char* conference : {"1", "2", "3"})
      WriteFile(b.List(std::string("FILES.") + conference), "C:\\UP\\A.ZIP\r\n");
    for (const std::string& name : c.old_lists) WriteFile(b.List(name), "yesterday's list\r\n");
    std::vector<std::string> words = c.words;
    words.insert(words.end() - 1, b.config);
    std::vector<std::string> order;
    Console console;
    Ending end;
    {
      const Interposer watch([&](const Call& call) {
        const std::string leaf = Leaf(call.path);
        std::smatch match;
        if (call.name == "sync_file_range") order.push_back("start");
        if (call.name == "fsync") {
          if (std::regex_match(leaf, match, temporary)) {
            order.push_back("wait " + match[1].str());
          } else {
            order.push_back(call.path == b.lists ? "flush the list directory" : "flush " + leaf);
          }
        }
        if (call.name == "renameat") order.push_back("place " + leaf);
        if (call.name == "unlinkat" && platform::temporary::Read(leaf, {}).kind != platform::temporary::Kind::kLock)
          order.push_back("erase " + leaf);
        return 0;
      });
      end = RunUploads(words, console);
    }
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(order, c.order);
  }
}

}  // namespace
