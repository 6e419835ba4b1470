// The platform layer's DOS names over a POSIX file system: separators, case,
// drives, error numbers, and the replacement that UPLOADS is written through.
#include "platform/platform.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "leftovers.h"
#include "platform/posix_calls.h"
#include "stages.h"
#include "test_support.h"

namespace {

using platform::Access;
using platform::FileHandle;

// Reads from the handle's current place until a read yields nothing. A failed read ends the text
// in the same way, so callers notice a failure only as missing text. The 13 bytes of the Tree's
// FILES.3 take at least two reads with data and a last one with none.
std::string Slurp(FileHandle& file) {
  std::string text;
  char buffer[7];  // small, so a read never takes the whole file at once
  for (;;) {
    size_t got = 0;
    if (platform::Read(*file, buffer, sizeof buffer, got) != platform::kOk || got == 0) return text;
    text.append(buffer, got);
  }
}

// Gives an absolute POSIX path the look of a DOS one, still without a drive, so that the layer has
// to turn every separator back before it can find the file.
std::string Backslashed(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// root/lists/FILES.3 and root/lists/sub/SIZE.3, with the disk in root.
struct Tree {
  // Declared before the disk, so it is built first and destroyed last: the disk never outlives the
  // directory it stands in.
  TempDir root;
  TestDisk disk;
  // The directories must exist before the files are written into them. EXPECT is used because
  // gtest's ASSERT macros return from the function, which a constructor does not allow; after a
  // failure here the test body still runs.
  Tree() {
    std::filesystem::create_directories(root / "lists/sub");
    WriteFile(root / "lists/FILES.3", "C:\\UP\\A.ZIP\r\n");
    WriteFile(root / "lists/sub/SIZE.3", "1024\r\n");
    EXPECT_EQ(platform::ChangeDir(disk, root.path), platform::kOk);
  }
};

TEST(DosNames, BackslashAndSlashBothSeparate) {
  Tree t;
  // Beside the two separators, the names try a doubled one, a step back through "..", and an
  // absolute path. All but the SIZE.3 name lead to the same FILES.3.
  for (const std::string& name :
       std::vector<std::string>{"lists\\FILES.3", "lists/FILES.3", "lists\\\\FILES.3", "lists\\sub\\..\\FILES.3",
                                "lists/sub\\SIZE.3", Backslashed(t.root / "lists/FILES.3")}) {
    FileHandle file;
    EXPECT_EQ(platform::Open(t.disk, name, Access::kRead, file), platform::kOk) << name;
  }
}

TEST(DosNames, APartThatDiffersInCaseOnlyIsFoundPartByPart) {
  Tree t;
  for (const std::string name : {"LISTS\\files.3", "Lists\\Files.3", "lists\\SUB\\size.3", "LISTS/SUB/Size.3"}) {
    FileHandle file;
    // ASSERT and not EXPECT, because Slurp dereferences the handle and needs an open file.
    ASSERT_EQ(platform::Open(t.disk, name, Access::kRead, file), platform::kOk) << name;
    EXPECT_FALSE(Slurp(file).empty()) << name;
  }
  // Case only: a name that differs in anything else is still missing.
  FileHandle file;
  // Which part is missing decides the error: the last part gives kFileNotFound, a directory before
  // it gives kPathNotFound.
  EXPECT_EQ(platform::Open(t.disk, "lists\\FILES.33", Access::kRead, file), platform::kFileNotFound);
  EXPECT_EQ(platform::Open(t.disk, "listz\\FILES.3", Access::kRead, file), platform::kPathNotFound);
  // The exact name wins over a differently cased neighbour.
  WriteFile(t.root / "lists/files.3", "other\r\n");
  // Both spellings now stand side by side, so the open alone proves nothing; the text read back
  // tells which of the two files was taken.
  ASSERT_EQ(platform::Open(t.disk, "lists\\FILES.3", Access::kRead, file), platform::kOk);
  EXPECT_EQ(Slurp(file), "C:\\UP\\A.ZIP\r\n");
}

TEST(DosNames, ErrorNumbers) {
  Tree t;
  mkdir((t.root / "lists/UPLOADS.4").c_str(), 0755);
  WriteFile(t.root / "lists/UPLOADS.5", "old\r\n");
  MakeReadOnly(t.root / "lists/UPLOADS.5");
  struct Case {
    const char* name;
    Access access;
    platform::DosError error;
  };
  const std::vector<Case> cases = {
      {"C:\\X", Access::kRead, platform::kPathNotFound},  // no drives on POSIX
      {"c:lists\\FILES.3", Access::kRead, platform::kPathNotFound},
      {"nowhere\\FILES.3", Access::kRead, platform::kPathNotFound},
      {"lists\\FILES.3\\x", Access::kRead, platform::kPathNotFound},  // a part that is no directory
      {"lists\\FILES.9", Access::kRead, platform::kFileNotFound},
      {"", Access::kRead, platform::kFileNotFound},
      {"lists\\UPLOADS.4", Access::kRead, platform::kAccessDenied},  // a directory
      {"lists", Access::kReadWrite, platform::kAccessDenied},
      {"lists\\UPLOADS.5", Access::kReadWrite, platform::kAccessDenied},  // read-only, root or not
      {"lists\\UPLOADS.5", Access::kRead, platform::kOk},
      {"lists\\FILES.3", Access::kReadWrite, platform::kOk},
  };
  for (const Case& c : cases) {
    FileHandle file;
    EXPECT_EQ(platform::Open(t.disk, c.name, c.access, file), c.error) << "'" << c.name << "'";
  }
  EXPECT_EQ(platform::Erase(t.disk, "lists\\UPLOADS.5"), platform::kAccessDenied);
  EXPECT_EQ(platform::Erase(t.disk, "lists\\UPLOADS.4"), platform::kAccessDenied);
  EXPECT_EQ(platform::Erase(t.disk, "lists\\UPLOADS.9"), platform::kFileNotFound);
  EXPECT_EQ(platform::Erase(t.disk, "nowhere\\UPLOADS.9"), platform::kPathNotFound);
  EXPECT_TRUE(PathExists(t.root / "lists/UPLOADS.5"));
  EXPECT_EQ(platform::Erase(t.disk, "LISTS\\files.3"), platform::kOk);
  EXPECT_FALSE(PathExists(t.root / "lists/FILES.3"));

  EXPECT_NE(platform::SelectDrive(t.disk, 'C'), platform::kOk);
  EXPECT_EQ(platform::ChangeDir(t.disk, "C:\\"), platform::kPathNotFound);
  EXPECT_EQ(platform::ChangeDir(t.disk, "nowhere"), platform::kPathNotFound);
  EXPECT_EQ(platform::ChangeDir(t.disk, "lists\\UPLOADS.5"), platform::kPathNotFound);
}

TEST(DosNames, ChangeDirMovesTheRunsDiskNotTheProcess) {
  Tree t;
  const std::string before = std::filesystem::current_path();
  // Each ChangeDir starts from where the disk stands: "LISTS" is found from the root, and "sub"
  // further down from lists, which leaves the disk in lists/sub.
  ASSERT_EQ(platform::ChangeDir(t.disk, "LISTS"), platform::kOk);
  EXPECT_EQ(std::filesystem::current_path().string(), before);
  FileHandle file;
  EXPECT_EQ(platform::Open(t.disk, "files.3", Access::kRead, file), platform::kOk) << "relative to the disk";
  ASSERT_EQ(platform::ChangeDir(t.disk, "sub"), platform::kOk);
  EXPECT_EQ(platform::Open(t.disk, "SIZE.3", Access::kRead, file), platform::kOk);

  std::vector<std::string> names;
  ASSERT_EQ(platform::ListDirectory(t.disk, names), platform::kOk);
  EXPECT_EQ(names, std::vector<std::string>{"SIZE.3"}) << "no . or ..";
}

TEST(DosNames, TheEnteredDirectoryIsHeldNotLookedUpAgain) {
  // Entered by its absolute name, then swapped for a link to another
  // directory: every later name still lands in the one entered.
  Tree t;
  std::filesystem::create_directories(t.root / "elsewhere");
  ASSERT_EQ(platform::ChangeDir(t.disk, Backslashed(t.root / "lists")), platform::kOk);
  // The rename has to come first, since the link can only take the name once it is free. From here
  // on the absolute name leads to elsewhere, while the directory that was entered is called held.
  std::filesystem::rename(t.root / "lists", t.root / "held");
  std::filesystem::create_directory_symlink(t.root / "elsewhere", t.root / "lists");
  FileHandle file;
  ASSERT_EQ(platform::Open(t.disk, "FILES.3", Access::kRead, file), platform::kOk);
  EXPECT_EQ(Slurp(file), "C:\\UP\\A.ZIP\r\n");
  ASSERT_EQ(platform::CreateReplacement(t.disk, "UPLOADS.3", file), platform::kOk);
  ASSERT_EQ(SealAndPlace(file), platform::kOk);
  EXPECT_EQ(platform::Erase(t.disk, "FILES.3"), platform::kOk);
  // The new list arrived and FILES.3 went, both in the directory that was entered. The empty
  // elsewhere shows that no call followed the link.
  EXPECT_EQ(DirectoryNames(t.root / "held"), (std::vector<std::string>{"UPLOADS.3", "sub"}));
  EXPECT_TRUE(DirectoryNames(t.root / "elsewhere").empty());
}

TEST(DosNames, TooManyOpenFilesIsFour) {
  TempDir dir;
  WriteFile(dir / "FILES.3", "x");
  TestDisk disk;
  platform::posix::CallsGuard guard;
  // Stands in for a process that has used up its descriptors, without opening files until none is
  // left. Setting errno and returning -1 is how the real call reports it, and both opening and
  // creating must pass it on as the same error.
  platform::posix::ActiveCalls().openat = [](int, const char*, int, mode_t) {
    errno = EMFILE;
    return -1;
  };
  FileHandle file;
  EXPECT_EQ(platform::Open(disk, dir / "FILES.3", Access::kRead, file), platform::kTooManyOpenFiles);
  EXPECT_EQ(platform::CreateReplacement(disk, dir / "UPLOADS.3", file), platform::kTooManyOpenFiles);
}

TEST(Replacement, NothingAppearsUnderTheFinalNameBeforeTheCommit) {
  Tree t;
  FileHandle file;
  ASSERT_EQ(platform::CreateReplacement(t.disk, "LISTS\\UPLOADS.3", file), platform::kOk);
  ASSERT_EQ(platform::Write(*file, "new list\r\n", 10), platform::kOk);
  EXPECT_FALSE(PathExists(t.root / "lists/UPLOADS.3"));
  ASSERT_EQ(SealAndPlace(file), platform::kOk);
  // The directory matched in another case; the new file takes the name as formed.
  EXPECT_EQ(DirectoryNames(t.root / "lists"), (std::vector<std::string>{"FILES.3", "UPLOADS.3", "sub"}));
  EXPECT_EQ(ReadFile(t.root / "lists/UPLOADS.3"), "new list\r\n");
}

TEST(Replacement, TakesExactlyItsNameWhenPlaced) {
  Tree t;
  // A board under a DOS emulator may hold the old list in lower case: the new
  // one takes the name as formed, and the run erases the other spelling.
  WriteFile(t.root / "lists/uploads.3", "old list\r\n");
  FileHandle file;
  ASSERT_EQ(platform::CreateReplacement(t.disk, "lists\\UPLOADS.3", file), platform::kOk);
  ASSERT_EQ(platform::Write(*file, "new\r\n", 5), platform::kOk);
  // Sealing and placing are called one by one here, so that the directory can be looked at between
  // them: a sealed list is still not visible under its name.
  ASSERT_EQ(platform::SealReplacement(file), platform::kOk);
  EXPECT_EQ(ReadFile(t.root / "lists/uploads.3"), "old list\r\n") << "untouched until it is placed";
  EXPECT_FALSE(PathExists(t.root / "lists/UPLOADS.3"));
  ASSERT_EQ(platform::PlaceReplacement(file), platform::kOk);
  EXPECT_EQ(ReadFile(t.root / "lists/UPLOADS.3"), "new\r\n");
  EXPECT_EQ(ReadFile(t.root / "lists/uploads.3"), "old list\r\n");
  // The directory part may differ in case and still name the same file. In the next check the last
  // part differs, and since both spellings exist, each stands for its own file.
  EXPECT_TRUE(platform::SameFile(t.disk, "lists/UPLOADS.3", "LISTS\\UPLOADS.3"));
  EXPECT_FALSE(platform::SameFile(t.disk, "lists/UPLOADS.3", "lists/uploads.3"));
}

TEST(Replacement, DiscardLeavesTheOldFileAndNoTemporaryFile) {
  Tree t;
  WriteFile(t.root / "lists/UPLOADS.3", "old list\r\n");
  {
    FileHandle file;
    ASSERT_EQ(platform::CreateReplacement(t.disk, "lists\\UPLOADS.3", file), platform::kOk);
    ASSERT_EQ(platform::Write(*file, "half", 4), platform::kOk);
    file.reset();
  }
  {
    FileHandle file;  // closed without a commit
    ASSERT_EQ(platform::CreateReplacement(t.disk, "lists\\UPLOADS.3", file), platform::kOk);
    ASSERT_EQ(platform::Write(*file, "half", 4), platform::kOk);
    // Closing succeeds although the text is thrown away: only sealing and placing make the list
    // appear, never a close.
    EXPECT_EQ(platform::Close(file), platform::kOk);
  }
  {
    FileHandle file;  // dropped: a run that ends early
    ASSERT_EQ(platform::CreateReplacement(t.disk, "lists\\UPLOADS.3", file), platform::kOk);
  }
  // One look after all three ways of discarding: a temporary left by any of them would show as an
  // extra name.
  EXPECT_EQ(DirectoryNames(t.root / "lists"), (std::vector<std::string>{"FILES.3", "UPLOADS.3", "sub"}));
  EXPECT_EQ(ReadFile(t.root / "lists/UPLOADS.3"), "old list\r\n");
}

TEST(Replacement, FailsAsCreatingTheNameItselfWould) {
  Tree t;
  WriteFile(t.root / "lists/UPLOADS.5", "kept\r\n");
  MakeReadOnly(t.root / "lists/UPLOADS.5");
  mkdir((t.root / "lists/UPLOADS.4").c_str(), 0755);
  struct Case {
    const char* name;
    platform::DosError error;
  };
  for (const Case& c :
       {Case{"nowhere\\UPLOADS.3", platform::kPathNotFound}, Case{"C:\\LISTS\\UPLOADS.3", platform::kPathNotFound},
        Case{"lists\\UPLOADS.5", platform::kAccessDenied}, Case{"lists\\uploads.5", platform::kAccessDenied},
        Case{"lists\\UPLOADS.4", platform::kAccessDenied}}) {
    // The dry run's judgement answers as the creation does.
    EXPECT_EQ(platform::JudgeReplacement(t.disk, c.name), c.error) << c.name;
    FileHandle file;
    EXPECT_EQ(platform::CreateReplacement(t.disk, c.name, file), c.error) << c.name;
  }
  EXPECT_EQ(platform::JudgeReplacement(t.disk, "lists\\UPLOADS.3"), platform::kOk);
  EXPECT_EQ(DirectoryNames(t.root / "lists"), (std::vector<std::string>{"FILES.3", "UPLOADS.4", "UPLOADS.5", "sub"}));
  EXPECT_EQ(ReadFile(t.root / "lists/UPLOADS.5"), "kept\r\n");
}

// A file system that has no unnamed files (O_TMPFILE) refuses them.
void RefuseUnnamedFiles() {
  platform::posix::ActiveCalls().openat = [](int dir, const char* path, int flags, mode_t mode) {
    // O_TMPFILE is made of several bits on Linux, one of them O_DIRECTORY. Testing for any common
    // bit would also refuse the plain opening of directories, so all of its bits must be set.
    if ((flags & O_TMPFILE) == O_TMPFILE) {
      errno = EOPNOTSUPP;
      return -1;
    }
    // Passes on to the system's own table; going through ActiveCalls would call this very function
    // again without end.
    return platform::posix::SystemCalls().openat(dir, path, flags, mode);
  };
}

// The names of the directory that are no entries of the Tree: the
// temporaries, and the lock file their writer holds meanwhile.
std::vector<std::string> Temporaries(const std::string& dir) {
  // UPLOADS.3 is left out as well, though the Tree does not make it: it is the list a commit
  // places, so what remains after one is temporaries only.
  std::vector<std::string> names;
  for (const std::string& name : DirectoryNames(dir))
    if (name != "FILES.3" && name != "sub" && name != "UPLOADS.3") names.push_back(name);
  return names;
}

// Without unnamed files the list is written under a name that tells its
// writer and cannot be guessed, beside the lock file of that writer, and
// both go when it is committed or discarded.
TEST(Replacement, WithoutUnnamedFilesATemporaryNameServes) {
  Tree t;
  platform::posix::CallsGuard guard;
  RefuseUnnamedFiles();
  const std::string writer = std::to_string(getpid()) + "-[0-9a-f]{16}";
  const std::regex form("\\.UPLOADS\\.3\\.(" + writer + ")-[0-9a-f]{16}\\.tmp");
  const std::regex lock("\\.UPLOADS\\.(" + writer + ")\\.lock");
  std::string first;
  for (const bool commit : {false, true}) {
    FileHandle file;
    ASSERT_EQ(platform::CreateReplacement(t.disk, "lists\\UPLOADS.3", file), platform::kOk);
    ASSERT_EQ(platform::Write(*file, "new\r\n", 5), platform::kOk);
    const std::vector<std::string> temporaries = Temporaries(t.root / "lists");
    ASSERT_EQ(temporaries.size(), 2u);
    // In either order: the lock's name sorts by the process id.
    const bool lock_first = std::regex_match(temporaries[0], lock);
    const std::string& lock_name = temporaries[lock_first ? 0 : 1];
    const std::string& name = temporaries[lock_first ? 1 : 0];
    std::smatch of_lock, of_temporary;
    ASSERT_TRUE(std::regex_match(lock_name, of_lock, lock)) << lock_name;
    ASSERT_TRUE(std::regex_match(name, of_temporary, form)) << name;
    EXPECT_EQ(of_lock[1], of_temporary[1]) << "the temporary names its writer's lock";
    EXPECT_NE(name, first) << "the same name twice";
    first = name;
    if (commit) {
      ASSERT_EQ(SealAndPlace(file), platform::kOk);
    } else {
      file.reset();
    }
  }
  EXPECT_TRUE(Temporaries(t.root / "lists").empty());
  EXPECT_EQ(ReadFile(t.root / "lists/UPLOADS.3"), "new\r\n");
}

// A signal that ends the run while it writes erases the named temporary and
// ends the process by that very signal.
TEST(Replacement, AnEndingSignalErasesTheTemporary) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(signal);
    Tree t;
    const pid_t child = fork();
    if (child == 0) {
      struct rlimit no_core {};
      setrlimit(RLIMIT_CORE, &no_core);
      RefuseUnnamedFiles();
      platform::GuardSignals();
      FileHandle file;
      if (platform::CreateReplacement(t.disk, "lists\\UPLOADS.3", file) != platform::kOk) _exit(10);
      if (platform::Write(*file, "half", 4) != platform::kOk) _exit(11);
      if (Temporaries(t.root / "lists").size() != 2) _exit(12);  // the list and its writer's lock
      kill(getpid(), signal);
      _exit(13);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_TRUE(Temporaries(t.root / "lists").empty());
  }
}

// A leftover goes by its writer's lock, not by its process: here the
// process its name gives is this test's parent, which lives.
TEST(Temporary, LeftoversGoByTheirWritersLocksNotByTheirProcess) {
  CheckLeftoversGoByTheirWritersLocks(static_cast<uint64_t>(getppid()));
}

}  // namespace

