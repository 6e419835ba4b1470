// The dry run on real boards: what --check says, that it leaves every entry
// of the board as it stood, and that the night run on the same board then
// ends with the same code and does what the lines said.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fault_support.h"

namespace {

// A board as a case leaves it: its work files and old lists.
using BoardSetup = std::function<void(Board&)>;

// Root's list of another conference in a sticky directory the board's user
// may write in: the board's user may not erase it.
void StickyWithRootsList(Board& b) {
  chmod(b.root.path.c_str(), 0755);
  ASSERT_EQ(chmod(b.lists.c_str(), 01777), 0);
  WriteFile(b.List("UPLOADS.1"), "the board's own old list\r\n");
  ASSERT_EQ(chown(b.List("UPLOADS.1").c_str(), kNobody, kNobody), 0);
  WriteFile(b.List("UPLOADS.5"), "root's old list\r\n");
  ASSERT_EQ(chmod(b.List("UPLOADS.5").c_str(), 0666), 0);
}

// The night's uploads of conference 3: three names, 100 bytes.
void Uploads3(Board& b) {
  WriteFile(b.List("FILES.3"), UploadLines(3));
  WriteFile(b.List("SIZE.3"), "100\r\n");
}

// Does what each line said the run would do hold after a good run? `before`
// is the list directory before either run.
testing::AssertionResult LinesHeld(const std::string& out, const Board& b,
                                   const std::map<std::string, std::string>& before) {
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string verb, name;
    words >> verb >> name;
    const std::string path = b.List(name);
    const auto old = before.find(name);
    const std::string was = old == before.end() ? "" : old->second;
    if (verb == "write" && (!PathExists(path) || EntryState(path) == was))
      return testing::AssertionFailure() << line << ": not written";
    if (verb == "erase" && PathExists(path)) return testing::AssertionFailure() << line << ": still there";
    if ((verb == "keep" || verb == "fail") && EntryState(path) != was)
      return testing::AssertionFailure() << line << ": changed";
  }
  return testing::AssertionSuccess();
}

TEST(Check, SaysWhatTheRunWouldDoAndDoesNoneOfIt) {
  const bool root = geteuid() == 0;
  struct Case {
    const char* what;
    BoardSetup setup;
    std::vector<std::string> words;  // before the configuration file
    std::string conference;
    std::string lines;               // on standard output; a failure's run-time error line follows
    int exit_code;
    bool as_nobody = false;
  } const cases[] = {
      {"old lists of other conferences go, another spelling of the list too",
       [](Board& b) {
         Uploads3(b);
         for (const char* name : {"UPLOADS.1", "UPLOADS.7", "uploads.3", "UPLOADS.12"})
           WriteFile(b.List(name), "yesterday's list\r\n");
         WriteFile(b.List("UPLOADS.13"), "above the highest conference\r\n");
       },
       {}, "3",
       "write UPLOADS.3 3 files 100 bytes\nerase UPLOADS.1\nerase UPLOADS.7\nerase UPLOADS.12\nerase uploads.3\n", 0},
      {"a read-only list and a directory of another conference stay",
       [](Board& b) {
         Uploads3(b);
         WriteFile(b.List("UPLOADS.5"), "kept\r\n");
         MakeReadOnly(b.List("UPLOADS.5"));
         std::filesystem::create_directory(b.List("UPLOADS.6"));
         WriteFile(b.List("UPLOADS.3"), "yesterday's list\r\n");
       },
       {}, "3", "write UPLOADS.3 3 files 100 bytes\nkeep UPLOADS.5 read-only\nkeep UPLOADS.6 not a file\n", 0},
      {"the night's other files, and a day without uploads",
       [](Board& b) {
         Uploads3(b);
         WriteFile(b.List("UPLOADS.4"), "yesterday's list\r\n");
       },
       {"--combined", "ALL.TXT", "--json=night.json", "--atom", "feed.xml", "--at", "2026-12-30T04:05:06Z"},
       "3-4",
       "write UPLOADS.3 3 files 100 bytes\nwrite UPLOADS.4 0 files 0 bytes\nwrite ALL.TXT 3 files 100 bytes\n"
       "write night.json 3 files 100 bytes\nwrite feed.xml 3 files 100 bytes\n",
       0},
      {"the read-only list of a conference asked for stops the run",
       [](Board& b) {
         Uploads3(b);
         WriteFile(b.List("UPLOADS.1"), "yesterday's list\r\n");
         WriteFile(b.List("UPLOADS.3"), "yesterday's list\r\n");
         MakeReadOnly(b.List("UPLOADS.3"));
       },
       {}, "3", "fail UPLOADS.3 read-only\n", 5},
      {"a directory in the place of the list of a conference asked for stops the run",
       [](Board& b) {
         Uploads3(b);
         std::filesystem::create_directory(b.List("UPLOADS.3"));
       },
       {}, "3", "fail UPLOADS.3 not a file\n", 5},
      {"a read-only other spelling of it too, and nothing is said to go",
       [](Board& b) {
         Uploads3(b);
         WriteFile(b.List("UPLOADS.1"), "yesterday's list\r\n");
         WriteFile(b.List("UPLOADS.3"), "yesterday's list\r\n");
         WriteFile(b.List("Uploads.3"), "older list\r\n");
         MakeReadOnly(b.List("Uploads.3"));
       },
       {}, "3", "write UPLOADS.3 3 files 100 bytes\nfail Uploads.3 read-only\n", 5},
      {"no PCBOARD.DAT: conference 3 is none of the board's",
       [](Board& b) {
         Uploads3(b);
         std::filesystem::remove(b.pcb + "/PCBOARD.DAT");
       },
       {}, "3", "", 2},
      {"no PCBOARD.DAT: conference 0 is written, nothing above it swept",
       [](Board& b) {
         std::filesystem::remove(b.pcb + "/PCBOARD.DAT");
         WriteFile(b.List("UPLOADS.1"), "yesterday's list\r\n");
       },
       {}, "0", "write UPLOADS.0 0 files 0 bytes\n", 0},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  if (root) {
    all.push_back({"a sticky directory refuses root's list to the board's user", StickyWithRootsList, {}, "3",
                   "write UPLOADS.3 0 files 0 bytes\nfail UPLOADS.5 refused by the directory\n", 5, true});
    all.push_back({"a list directory the board's user may not write in",
                   [](Board& b) {
                     Uploads3(b);
                     chmod(b.root.path.c_str(), 0755);
                     ASSERT_EQ(chown(b.lists.c_str(), kNobody, kNobody), 0);
                     ASSERT_EQ(chmod(b.lists.c_str(), 0555), 0);
                   },
                   {}, "3", "fail UPLOADS.3 refused by the directory\n", 5, true});
  }
  for (const Case& c : all) {
    SCOPED_TRACE(c.what);
    Board b;
    c.setup(b);
    ProcessOptions options;
    if (c.as_nobody) {
      options.uid = kNobody;
      options.gid = kNobody;
      options.use_wrapper = false;  // valgrind's log directory is root's
    }
    std::vector<std::string> words = c.words;
    words.insert(words.end(), {b.config, c.conference});
    std::vector<std::string> dry = words;
    dry.insert(dry.begin(), "--check");
    const std::map<std::string, std::string> board = TreeSnapshot(b.root.path);
    const std::map<std::string, std::string> lists = TreeSnapshot(b.lists);

    const ProcessResult check = RunUploadsBinary(dry, options);

    EXPECT_EQ(TreeSnapshot(b.root.path), board) << "nothing written, created or erased";
    EXPECT_EQ(check.exit_code, c.exit_code) << check.out << check.err;
    // A failed step's run-time error line follows the lines, as it ends the
    // run; a failure's screen text goes to standard error, as nobody sees it.
    EXPECT_EQ(check.out.substr(0, c.lines.size()), c.lines);
    ProcessResult ending = check;
    ending.out = check.out.substr(std::min(c.lines.size(), check.out.size()));
    if (c.exit_code == 0) {
      EXPECT_TRUE(EndedWith(ending, 0, Stdout::kEmpty));
    } else {
      EXPECT_TRUE(EndedWith(ending, c.exit_code, c.exit_code == 2 ? Stdout::kEmpty : Stdout::kRuntimeError));
    }

    const ProcessResult run = RunUploadsBinary(words, options);

    EXPECT_EQ(run.exit_code, check.exit_code) << run.out << run.err;
    if (run.exit_code == 0) {
      EXPECT_TRUE(LinesHeld(check.out, b, lists));
    } else {
      EXPECT_EQ(TreeSnapshot(b.root.path), board) << "the failed run changed nothing either";
    }
  }
}

}  // namespace
