// Nothing lost, nothing misstated: old lists of other accounts go by their
// attribute alone, a directory that refuses an erase is error 5, and a limit
// or a full disk leaves every old list as it was.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "hostile_support.h"

namespace {

bool IsRoot() { return geteuid() == 0; }

ProcessOptions AsTheBoard() {
  ProcessOptions options;
  options.uid = kNobody;
  options.gid = kNobody;
  options.use_wrapper = false;  // valgrind's log directory is root's
  return options;
}

// A list of another account: root's, with this mode.
void RootsList(const Board& board, const std::string& name, mode_t mode) {
  WriteFile(board.List(name), "root's old list of " + name + "\r\n");
  ASSERT_EQ(chown(board.List(name).c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(board.List(name).c_str(), mode), 0);
}

// The board's user runs the nightly event in a directory it owns; root left
// lists there. A write bit lets a list go, whether or not the board's user
// may open it; the read-only attribute keeps it.
TEST(Wholeness, AnotherAccountsListsGoByTheirAttributeAlone) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to leave lists of another account";
  Board board;
  chmod(board.root.path.c_str(), 0755);
  ASSERT_EQ(chown(board.lists.c_str(), kNobody, kNobody), 0);
  WriteFile(board.List("FILES.3"), UploadLines(3));
  WriteFile(board.List("SIZE.3"), "100\r\n");
  RootsList(board, "UPLOADS.1", 0644);  // readable, not writable, by the board
  RootsList(board, "UPLOADS.2", 0600);  // not even readable
  RootsList(board, "UPLOADS.3", 0644);  // the conference's own
  RootsList(board, "UPLOADS.4", 0444);  // read-only: kept
  const std::string kept = ReadFile(board.List("UPLOADS.4"));

  const ProcessResult r = RunUploadsBinary({board.config, "3"}, AsTheBoard());

  EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "SIZE.3", "UPLOADS.3", "UPLOADS.4"}));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), ExpectedList(3, "       100"));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.4")), kept);
  struct stat st {};
  ASSERT_EQ(stat(board.List("UPLOADS.3").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody) << "the new list is the board's";
}

// A sticky directory lets nobody but a file's owner erase it: the sweep's
// erase of root's list is refused, which is error 5, and the conference keeps
// yesterday's list.
TEST(Wholeness, AStickyDirectoryThatRefusesTheEraseIsFiveAndChangesNothingElse) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to leave lists of another account";
  Board board;
  chmod(board.root.path.c_str(), 0755);
  ASSERT_EQ(chmod(board.lists.c_str(), 01777), 0);
  WriteFile(board.List("FILES.3"), UploadLines(3));
  WriteFile(board.List("SIZE.3"), "100\r\n");
  RootsList(board, "UPLOADS.1", 0666);
  WriteFile(board.List("UPLOADS.3"), "yesterday's list\r\n");
  ASSERT_EQ(chown(board.List("UPLOADS.3").c_str(), kNobody, kNobody), 0);
  const std::map<std::string, std::string> before = TreeSnapshot(board.lists);

  const ProcessResult r = RunUploadsBinary({board.config, "3"}, AsTheBoard());

  EXPECT_TRUE(EndedWith(r, 5, Stdout::kRuntimeError));
  EXPECT_EQ(TreeSnapshot(board.lists), before) << "no list replaced, none erased, no temporary left";
}

// Where the sticky directory would refuse one erase or the replacement of
// the conference's own list, nothing at all goes: the board's own old list of
// another conference stays too.
TEST(Wholeness, ARefusalAnywhereInTheStickyDirectoryErasesNothing) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to leave lists of another account";
  struct Case {
    const char* what;
    const char* roots;  // the list of another account
  } const cases[] = {
      {"an erase refused after the board's own list of conference 0", "UPLOADS.5"},
      {"the conference's own list of another account, not to be replaced", "UPLOADS.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    chmod(board.root.path.c_str(), 0755);
    ASSERT_EQ(chmod(board.lists.c_str(), 01777), 0);
    WriteFile(board.List("FILES.3"), UploadLines(3));
    WriteFile(board.List("UPLOADS.0"), "the board's old list of conference 0\r\n");
    ASSERT_EQ(chown(board.List("UPLOADS.0").c_str(), kNobody, kNobody), 0);
    RootsList(board, c.roots, 0666);
    const std::map<std::string, std::string> before = TreeSnapshot(board.lists);

    const ProcessResult r = RunUploadsBinary({board.config, "3"}, AsTheBoard());

    EXPECT_TRUE(EndedWith(r, 5, Stdout::kRuntimeError));
    EXPECT_EQ(TreeSnapshot(board.lists), before);
  }
}

// The board's user may not read the configuration that root left: the run
// says so with 5, not with the screen of a missing file, and erases nothing.
TEST(Wholeness, AConfigurationTheBoardMayNotReadIsFive) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to leave a file of another account";
  Board board;
  chmod(board.root.path.c_str(), 0755);
  ASSERT_EQ(chown(board.lists.c_str(), kNobody, kNobody), 0);
  WriteFile(board.List("FILES.3"), UploadLines(3));
  WriteFile(board.List("UPLOADS.1"), "yesterday's list\r\n");
  ASSERT_EQ(chmod(board.config.c_str(), 0600), 0);
  const std::map<std::string, std::string> before = TreeSnapshot(board.lists);

  const ProcessResult r = RunUploadsBinary({board.config, "3"}, AsTheBoard());

  EXPECT_TRUE(EndedWith(r, 5, Stdout::kRuntimeError));
  EXPECT_EQ(r.err.find("NO CONFIG FILE FOUND"), std::string::npos) << r.err;
  EXPECT_EQ(TreeSnapshot(board.lists), before);
}

// What a limit stops leaves every old list byte for byte: nothing is erased
// before the new list is whole.
void ExpectOldListsKept(const ProcessResult& r, const Board& board, const std::map<std::string, std::string>& before) {
  EXPECT_TRUE(EndedWith(r, 101, Stdout::kRuntimeError));
  EXPECT_EQ(TreeSnapshot(board.lists), before);
}

void ThreeOldLists(const Board& board) {
  WriteFile(board.List("FILES.3"), UploadLines(400));
  WriteFile(board.List("SIZE.3"), "100\r\n");
  for (const char* name : {"UPLOADS.1", "UPLOADS.3", "UPLOADS.5"})
    WriteFile(board.List(name), std::string("yesterday's ") + name + "\r\n");
}

TEST(Wholeness, AFileSizeLimitLeavesEveryOldList) {
  Board board;
  ThreeOldLists(board);
  const std::map<std::string, std::string> before = TreeSnapshot(board.lists);
  ProcessOptions options;
  options.file_size_limit = 4096;
  ExpectOldListsKept(RunUploadsBinary({board.config, "3"}, options), board, before);
}

TEST(Wholeness, AFullDiskLeavesEveryOldList) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to mount a small file system";
  Board board;
  const SmallFileSystem small(board.lists);
  if (!small.mounted) GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
  ThreeOldLists(board);
  // The inputs and old lists take 24 KiB in pages; what the filler leaves of
  // the 64 KiB is far less than the list of 400 uploads.
  WriteFile(board.List("FILLER"), std::string(36 * 1024, 'x'));
  const std::map<std::string, std::string> before = TreeSnapshot(board.lists);
  ExpectOldListsKept(RunUploadsBinary({board.config, "3"}), board, before);
}

}  // namespace
