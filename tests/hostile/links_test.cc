// The list directory is shared with the board's own processes, another user:
// a root run must not read through links that user planted, must not stumble
// over names planted ahead of it, and must leave the board a list it can
// read and replace. A run as that user must say when it cannot read a work
// file, not write an empty day.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "checks.h"
#include "hostile_support.h"

namespace {

// Names and a size that only the root-only file holds.
const std::string kSecretFiles = "C:\\SECRET\\SHADOW.TXT\r\nC:\\SECRET\\KEYS.DAT\r\n";
const std::string kSecretSizes = "424242\r\n";

bool IsRoot() { return geteuid() == 0; }

// Every list in the directory, and whether any holds a trace of the secret.
bool SecretShows(const Board& board) {
  for (const std::string& name : DirectoryNames(board.lists)) {
    if (name.rfind("UPLOADS.", 0) != 0) continue;
    const std::string list = ReadFile(board.List(name));
    if (list.find("SHADOW") != std::string::npos || list.find("KEYS") != std::string::npos ||
        list.find("424.242") != std::string::npos)
      return true;
  }
  return false;
}

struct LinkCase {
  const char* name;
  const char* input;  // FILES.3 or SIZE.3, the link
  uid_t link_owner;
  uid_t target_owner;
  int exit_code;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class PlantedLink : public testing::TestWithParam<LinkCase> {};

// A link is followed when it is the running user's, or when its owner owns
// what it points to; any other ends the run with 5 and shows nothing of the file.
TEST_P(PlantedLink, IsFollowedOnlyByTheProtectedLinkRule) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to plant links of other users";
  const LinkCase& c = GetParam();
  Board board;
  const std::string target = board.root / "target";
  const bool files = std::string_view(c.input) == "FILES.3";
  WriteFile(target, files ? kSecretFiles : kSecretSizes);
  ASSERT_EQ(chown(target.c_str(), c.target_owner, c.target_owner), 0);
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  if (!files) WriteFile(board.List("FILES.3"), UploadLines(2));
  std::filesystem::create_symlink(target, board.List(c.input));
  ASSERT_EQ(lchown(board.List(c.input).c_str(), c.link_owner, c.link_owner), 0);
  std::vector<std::string> watched = InputFiles(board, "3");
  watched.push_back(target);
  const Snapshot before = TakeSnapshot(watched);

  const ProcessResult r = RunUploadsBinary({board.config, "3"});

  const bool refused = c.exit_code != 0;
  EXPECT_TRUE(EndedWith(r, c.exit_code, refused ? Stdout::kRuntimeError : Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(before));
  std::vector<std::string> names = {"FILES.3"};
  if (!files) names.push_back("SIZE.3");
  if (!refused) names.push_back("UPLOADS.3");
  EXPECT_EQ(DirectoryNames(board.lists), names);
  if (refused) {
    EXPECT_FALSE(SecretShows(board));
  } else {
    EXPECT_TRUE(SecretShows(board)) << "the link was not followed";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, PlantedLink,
    testing::Values(LinkCase{"OtherUsersLinkAsFilesToARootOnlyFile", "FILES.3", kNobody, 0, 5},
                    LinkCase{"OtherUsersLinkAsSizesToARootOnlyFile", "SIZE.3", kNobody, 0, 5},
                    LinkCase{"SysopsOwnLinkAsFiles", "FILES.3", 0, 0, 0},
                    LinkCase{"SysopsOwnLinkAsSizes", "SIZE.3", 0, 0, 0},
                    LinkCase{"OtherUsersLinkToTheirOwnFile", "FILES.3", kNobody, kNobody, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A link to nothing where a list of the sweep stands is erased like a list,
// so that it cannot block every night's run; one outside the sweep stays.
TEST(Hostile, ALinkToNothingNamedAsAListIsSwept) {
  Board board;
  WriteFile(board.List("FILES.3"), UploadLines(3));
  for (const char* name : {"UPLOADS.3", "uploads.5", "UPLOADS.99"})
    std::filesystem::create_symlink(board.root / "gone", board.List(name));
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

  const ProcessResult r = RunUploadsBinary({board.config, "3"});

  EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(inputs));
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3", "UPLOADS.99"}));
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(board.List("UPLOADS.3"))));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), ExpectedList(3, "         0"));
  EXPECT_TRUE(std::filesystem::is_symlink(std::filesystem::symlink_status(board.List("UPLOADS.99"))));
}

// Names planted at the temporary names of this very run's process, the way
// an earlier version formed them, cannot block it: no lock of a writer
// stands for them, so the sweep takes them away (the links, never what
// they lead to).
TEST(Hostile, OneHundredPlantedTemporaryNames) {
  Board board;
  WriteFile(board.List("FILES.3"), UploadLines(3));
  ProcessOptions options;
  options.before_start = [&](pid_t pid) {
    for (int i = 0; i < 100; ++i) {
      const std::string name = ".UPLOADS.3." + std::to_string(pid) + "-" + std::to_string(i) + ".tmp";
      std::filesystem::create_symlink(board.root / "elsewhere", board.List(name));
    }
  };

  const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);

  EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), ExpectedList(3, "         0"));
  EXPECT_FALSE(PathExists(board.root / "elsewhere"));
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3"}));
}

struct OwnerCase {
  const char* name;
  uid_t directory_owner;
  int umask;
  unsigned mode;  // of the new list
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class ListOwner : public testing::TestWithParam<OwnerCase> {};

// Run as root, the new list belongs to the owner and group of the list
// directory, with the mode of a file created under the run's umask.
TEST_P(ListOwner, TheNewListTakesTheDirectorysOwnerAndTheUmasksMode) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to give a file away";
  const OwnerCase& c = GetParam();
  Board board;
  WriteFile(board.List("FILES.3"), UploadLines(3));
  // Yesterday's list, the board's own.
  WriteFile(board.List("UPLOADS.3"), "old list\r\n");
  ASSERT_EQ(chown(board.List("UPLOADS.3").c_str(), c.directory_owner, c.directory_owner), 0);
  ASSERT_EQ(chmod(board.List("UPLOADS.3").c_str(), 0640), 0);
  ASSERT_EQ(chown(board.lists.c_str(), c.directory_owner, c.directory_owner), 0);
  ProcessOptions options;
  options.umask = c.umask;

  const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);

  EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  struct stat st {};
  ASSERT_EQ(lstat(board.List("UPLOADS.3").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, c.directory_owner);
  EXPECT_EQ(st.st_gid, c.directory_owner);
  EXPECT_EQ(st.st_mode & 07777, c.mode);
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), ExpectedList(3, "         0"));
}

INSTANTIATE_TEST_SUITE_P(Hostile, ListOwner,
                         testing::Values(OwnerCase{"BoardsDirectoryUmask077", kNobody, 077, 0600},
                                         OwnerCase{"BoardsDirectoryUmask022", kNobody, 022, 0644},
                                         OwnerCase{"RootsDirectoryUmask027", 0, 027, 0640}),
                         [](const auto& info) { return std::string(info.param.name); });

struct UnreadableCase {
  const char* name;
  bool files_readable;
  bool sizes_readable;
  int exit_code;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.name; }

class RunAsTheBoard : public testing::TestWithParam<UnreadableCase> {};

// Run as the board's user, a work file it may not read ends the run with 5:
// no list of no uploads, no total of 0.
TEST_P(RunAsTheBoard, AWorkFileItMayNotReadIsError5) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to run as another user";
  const UnreadableCase& c = GetParam();
  Board board;
  chmod(board.root.path.c_str(), 0755);
  ASSERT_EQ(chown(board.lists.c_str(), kNobody, kNobody), 0);
  WriteFile(board.List("FILES.3"), UploadLines(3));
  WriteFile(board.List("SIZE.3"), "100\r\n");
  chmod(board.List("FILES.3").c_str(), c.files_readable ? 0644 : 0600);
  chmod(board.List("SIZE.3").c_str(), c.sizes_readable ? 0644 : 0600);
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));
  ProcessOptions options;
  options.uid = kNobody;
  options.gid = kNobody;
  options.use_wrapper = false;  // valgrind's log directory is root's

  const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);

  EXPECT_TRUE(EndedWith(r, c.exit_code, c.exit_code == 0 ? Stdout::kEmpty : Stdout::kRuntimeError));
  EXPECT_TRUE(Unchanged(inputs));
  std::vector<std::string> names = {"FILES.3", "SIZE.3"};
  if (c.exit_code == 0) {
    names.push_back("UPLOADS.3");
    EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), ExpectedList(3, "       100"));
  }
  EXPECT_EQ(DirectoryNames(board.lists), names);
}

INSTANTIATE_TEST_SUITE_P(Hostile, RunAsTheBoard,
                         testing::Values(UnreadableCase{"BothReadable", true, true, 0},
                                         UnreadableCase{"FilesUnreadable", false, true, 5},
                                         UnreadableCase{"SizesUnreadable", true, false, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
