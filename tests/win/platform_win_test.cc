// The Windows layer against real files: names through code page 437, drives,
// the held list directory, the read-only attribute, error numbers, and the
// replacement that leaves no temporary behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "stages.h"
#include "win_support.h"

namespace {

using platform::Access;
using platform::FileHandle;

// A disk whose current drive and directory are a fresh temporary directory's.
struct Board {
  // Declared before the disk and so destroyed after it: the disk goes while its directory is still
  // there.
  WinTempDir dir;
  platform::DiskHandle disk = platform::NewDisk();
  Board() {
    // Both calls are needed, since entering a directory does not make its drive the current one.
    // The path has to begin with its drive letter.
    EXPECT_EQ(platform::SelectDrive(*disk, static_cast<char>(dir.path[0])), platform::kOk);
    EXPECT_EQ(platform::ChangeDir(*disk, Dos(dir.path)), platform::kOk);
  }
};

// Gives the error of the open alone. Close runs whether or not the open succeeded, so it must
// answer kOk for a handle that holds no file.
platform::DosError OpenRead(platform::Disk& disk, std::string_view name) {
  FileHandle file;
  const platform::DosError err = platform::Open(disk, name, Access::kRead, file);
  EXPECT_EQ(platform::Close(file), platform::kOk);
  return err;
}

// Reads in pieces of 64 bytes until a read gives none. The marker for a failed open keeps that
// case apart from an empty file, which gives an empty string.
std::string ReadAll(platform::Disk& disk, std::string_view name) {
  FileHandle file;
  if (platform::Open(disk, name, Access::kRead, file) != platform::kOk) return "<not opened>";
  std::string text;
  char buffer[64];
  size_t got = 0;
  while (platform::Read(*file, buffer, sizeof buffer, got) == platform::kOk && got > 0) text.append(buffer, got);
  EXPECT_EQ(platform::Close(file), platform::kOk);
  return text;
}

// The same as OpenRead but by way of OpenInput, which folds several errors into kFileNotFound.
platform::DosError OpenInputResult(platform::Disk& disk, std::string_view name) {
  FileHandle file;
  const platform::DosError err = platform::OpenInput(disk, name, file);
  EXPECT_EQ(platform::Close(file), platform::kOk);
  return err;
}

// Takes a list through its whole replacement: create, write, then seal and place. On an early
// return the handle goes out of scope unplaced, which discards the temporary and leaves the old
// list as it was.
platform::DosError Replace(platform::Disk& disk, std::string_view name, std::string_view text) {
  FileHandle file;
  if (const platform::DosError err = platform::CreateReplacement(disk, name, file); err != platform::kOk) return err;
  if (const platform::DosError err = platform::Write(*file, text.data(), text.size()); err != platform::kOk) return err;
  return SealAndPlace(file);
}

// Sorted by byte value, so that expected names can be written in a fixed order: "?" (0x3F), then
// capitals, then small letters.
std::vector<std::string> Listing(platform::Disk& disk) {
  std::vector<std::string> names;
  EXPECT_EQ(platform::ListDirectory(disk, names), platform::kOk);
  std::sort(names.begin(), names.end());
  return names;
}

// A drive letter with no drive behind it, or 0 when every letter is taken.
char AbsentDrive() {
  // Bit 0 stands for A: and bit 25 for Z:, and the search runs down from Z. With only C: and Z:
  // present the mask is 0x2000004 and the answer is Y.
  const DWORD drives = GetLogicalDrives();
  for (int i = 25; i >= 0; --i)
    if ((drives & (1u << i)) == 0) return static_cast<char>('A' + i);
  return 0;
}

TEST(WinNames, BytesAboveAsciiNameTheFileThroughCodePage437) {
  Board b;
  // 0x90 is É and 0x82 is é in code page 437.
  ASSERT_EQ(Replace(*b.disk, "R\x90SUM\x90.TXT", "cv"), platform::kOk);
  EXPECT_EQ(FileBytes(b.dir / L"R\u00C9SUM\u00C9.TXT"), "cv");
  PutFile(b.dir / L"caf\u00E9.txt", "menu");
  // The escape ends at the full stop. A hex digit right after it, such as a letter from a to f,
  // would be read as part of the number.
  EXPECT_EQ(ReadAll(*b.disk, "caf\x82.txt"), "menu");
  EXPECT_EQ(ReadAll(*b.disk, "CAF\x82.TXT"), "menu");  // case-insensitive by Windows itself
  // Names without a code page 437 form list as "?", never as a look-alike:
  // a fullwidth A must not become the A of a list's name.
  PutFile(b.dir / L"\u4E00.zip", "");
  // U+FF13 is the fullwidth digit three. A best-fit conversion could turn it into a plain 3, and
  // this file would then pass for UPLOADS.3.
  PutFile(b.dir / L"UPLOADS.\uFF13", "");
  EXPECT_EQ(Listing(*b.disk),
            (std::vector<std::string>{"?.zip", "R\x90SUM\x90.TXT", "UPLOADS.?", "caf\x82.txt"}));
}

TEST(WinNames, SeparatorsDotsAndTheRootFormOneName) {
  Board b;
  CreateDirectoryW((b.dir / L"sub").c_str(), nullptr);
  PutFile(b.dir / L"sub\\FILE.TXT", "x");
  // Cutting two characters takes off the drive and its colon: C:\Temp\x becomes \Temp\x, which
  // starts at the root of the current drive.
  const std::string from_root = Dos(b.dir.path).substr(2) + "\\sub\\FILE.TXT";  // no drive: the current one
  // The spellings cover a forward slash, other letter case, dot parts with a doubled separator, a
  // trailing dot, a step up and back down through the directory's own last name, and a path from
  // the root. All of them must reach the same file.
  for (const std::string& name : {std::string("sub/FILE.TXT"), std::string("sub\\file.txt"),
                                  std::string(".\\sub\\..\\sub\\\\FILE.TXT"), std::string("sub\\FILE.TXT."),
                                  std::string("..\\") + Dos(b.dir.path.substr(b.dir.path.rfind(L'\\') + 1)) +
                                      "\\sub\\FILE.TXT",
                                  from_root}) {
    EXPECT_EQ(ReadAll(*b.disk, name), "x") << name;
  }
}

TEST(WinNames, ReservedDeviceNamesAreNeverOpened) {
  Board b;
  // Opening CON or COM1 for I/O could block the run; none of them is a list.
  for (const char* name : {"CON", "nul", "COM1", "lpt1.txt", "AUX ", "CONOUT$", "sub\\PRN"}) {
    FileHandle file;
    EXPECT_EQ(platform::Open(*b.disk, name, Access::kRead, file), platform::kAccessDenied) << name;
    EXPECT_EQ(platform::Erase(*b.disk, name), platform::kAccessDenied) << name;
    EXPECT_EQ(platform::CreateReplacement(*b.disk, name, file), platform::kAccessDenied) << name;
  }
  // As a directory, a device name is simply no path, so the error differs from that of opening the
  // device itself.
  EXPECT_EQ(OpenRead(*b.disk, "NUL\\FILES.3"), platform::kPathNotFound);
  EXPECT_EQ(platform::ChangeDir(*b.disk, "CON"), platform::kPathNotFound);
  // The refused replacements must not have made a temporary or a lock file either.
  EXPECT_TRUE(Entries(b.dir.path).empty());
}

TEST(WinDrives, ADriveThatDoesNotExistIsPathNotFound) {
  platform::DiskHandle disk = platform::NewDisk();
  // A character that is no letter gets the same error as a letter without a drive.
  EXPECT_EQ(platform::SelectDrive(*disk, '1'), platform::kPathNotFound);
  const char absent = AbsentDrive();
  if (absent == 0) GTEST_SKIP() << "every drive letter is taken";
  EXPECT_EQ(platform::SelectDrive(*disk, absent), platform::kPathNotFound);
  // A full path that names the absent drive fails like selecting it, and the open below also
  // reports the path and not the file.
  EXPECT_EQ(platform::ChangeDir(*disk, std::string(1, absent) + ":\\PCB\\LISTS"), platform::kPathNotFound);
  EXPECT_EQ(OpenRead(*disk, std::string(1, absent) + ":\\PCB\\PCBOARD.DAT"), platform::kPathNotFound);
}

TEST(WinDrives, EachDriveKeepsItsOwnDirectory) {
  // The temporary directory and the start directory lie on two drives under
  // wine (C: and Z:); elsewhere there may be only one.
  WinTempDir dir;
  CreateDirectoryW((dir / L"a").c_str(), nullptr);
  PutFile(dir / L"a\\IN_A.TXT", "a");
  wchar_t start[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, start);
  const char temp_drive = static_cast<char>(dir.path[0]);
  const char start_drive = static_cast<char>(start[0]);
  // The two letters come from different sources and may differ in case, so they are compared as
  // capitals. On a single drive the checks below would have nothing to tell apart.
  if (std::toupper(temp_drive) == std::toupper(start_drive)) GTEST_SKIP() << "one drive only";

  platform::DiskHandle disk = platform::NewDisk();
  ASSERT_EQ(platform::ChangeDir(*disk, Dos(dir / L"a")), platform::kOk);
  // Entering a directory on another drive does not make that drive current.
  EXPECT_EQ(OpenRead(*disk, "IN_A.TXT"), platform::kFileNotFound);
  // With no backslash after the colon, the name is relative to the directory last entered on that
  // drive, here a.
  const std::string on_temp_drive = std::string(1, temp_drive) + ":IN_A.TXT";
  EXPECT_EQ(ReadAll(*disk, on_temp_drive), "a");
  ASSERT_EQ(platform::SelectDrive(*disk, temp_drive), platform::kOk);
  EXPECT_EQ(ReadAll(*disk, "IN_A.TXT"), "a");
  // Leaves the drive and comes back: the directory entered on it must still be a, without another
  // ChangeDir.
  ASSERT_EQ(platform::SelectDrive(*disk, start_drive), platform::kOk);
  ASSERT_EQ(platform::SelectDrive(*disk, temp_drive), platform::kOk);
  EXPECT_EQ(ReadAll(*disk, "IN_A.TXT"), "a");
  // Never the process's directories.
  wchar_t now[MAX_PATH];
  // The disk keeps its drives and directories to itself, so the current directory of the process
  // must be the same after all these moves.
  GetCurrentDirectoryW(MAX_PATH, now);
  EXPECT_EQ(std::wstring(now), std::wstring(start));
}

// Whether this host names a held directory by its new name once it has been
// renamed; wine keeps the name it was opened by.
bool HostFollowsRenames(const WinTempDir& dir) {
  CreateDirectoryW((dir / L"probe").c_str(), nullptr);
  // CreateFileW opens a directory only with FILE_FLAG_BACKUP_SEMANTICS, and sharing deletion is
  // what lets the directory be renamed while this handle is open.
  const HANDLE held = CreateFileW((dir / L"probe").c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  MoveFileW((dir / L"probe").c_str(), (dir / L"probe2").c_str());
  // Starts empty, so that a failed query leaves no name and the answer is false.
  wchar_t name[1024] = L"";
  GetFinalPathNameByHandleW(held, name, 1024, VOLUME_NAME_DOS);
  CloseHandle(held);
  // Done after the handle is closed, as a directory with an open handle would linger, and the
  // caller goes on using its parent.
  RemoveDirectoryW((dir / L"probe2").c_str());
  const std::wstring now = name;
  // The ending is seven characters with its backslash, which ties the match to the whole last part
  // of the path. Where the host keeps the old name, the path ends in \probe and the answer is
  // false.
  return now.size() > 7 && now.substr(now.size() - 7) == L"\\probe2";
}

TEST(WinDrives, TheEnteredDirectoryIsHeld) {
  WinTempDir dir;
  CreateDirectoryW((dir / L"lists").c_str(), nullptr);
  PutFile(dir / L"lists\\FILES.3", "entered");
  platform::DiskHandle disk = platform::NewDisk();
  ASSERT_EQ(platform::SelectDrive(*disk, static_cast<char>(dir.path[0])), platform::kOk);
  ASSERT_EQ(platform::ChangeDir(*disk, Dos(dir / L"lists")), platform::kOk);
  // The process may stand anywhere.
  wchar_t start[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, start);
  // The process now stands in the parent, where there is no FILES.3, so a read that went by the
  // process's directory would fail.
  SetCurrentDirectoryW(dir.path.c_str());
  EXPECT_EQ(ReadAll(*disk, "FILES.3"), "entered");
  // Put back before the temporary directory goes, since Windows does not remove a directory that a
  // process has as its current one.
  SetCurrentDirectoryW(start);

  if (!HostFollowsRenames(dir)) GTEST_SKIP() << "this host does not follow a held directory's rename";
  ASSERT_TRUE(MoveFileW((dir / L"lists").c_str(), (dir / L"moved").c_str()));
  // A second directory takes over the old path. A disk that remembered only the path would read
  // "impostor" from it and place its list there.
  CreateDirectoryW((dir / L"lists").c_str(), nullptr);
  PutFile(dir / L"lists\\FILES.3", "impostor");
  EXPECT_EQ(ReadAll(*disk, "FILES.3"), "entered");
  // A replacement must follow the held directory too: the new list belongs in moved, and the
  // directory now called lists gets nothing.
  ASSERT_EQ(Replace(*disk, "UPLOADS.3", "list"), platform::kOk);
  EXPECT_EQ(FileBytes(dir / L"moved\\UPLOADS.3"), "list");
  EXPECT_FALSE(Exists(dir / L"lists\\UPLOADS.3"));
}

TEST(WinReadOnly, TheAttributeRefusesEveryWriteEvenWhereTheHostWouldNot) {
  Board b;
  PutFile(b.dir / L"UPLOADS.3", "kept");
  SetReadOnly(b.dir / L"UPLOADS.3");
  FileHandle file;
  EXPECT_EQ(platform::Open(*b.disk, "UPLOADS.3", Access::kRead, file), platform::kOk);
  EXPECT_EQ(platform::Close(file), platform::kOk);
  EXPECT_EQ(platform::Open(*b.disk, "UPLOADS.3", Access::kReadWrite, file), platform::kAccessDenied);
  EXPECT_EQ(platform::Erase(*b.disk, "UPLOADS.3"), platform::kAccessDenied);
  // The small letters show that the attribute is found on the existing file whatever the case of
  // the name asked for.
  EXPECT_EQ(platform::CreateReplacement(*b.disk, "uploads.3", file), platform::kAccessDenied);
  EXPECT_EQ(FileBytes(b.dir / L"UPLOADS.3"), "kept");
  // A refusal comes without a trace: no temporary and no lock file beside the list.
  EXPECT_EQ(Entries(b.dir.path), std::vector<std::wstring>{L"UPLOADS.3"});
}

TEST(WinReadOnly, AListMadeReadOnlyWhileTheNewOneIsWrittenIsKept) {
  Board b;
  PutFile(b.dir / L"UPLOADS.3", "kept");
  FileHandle file;
  ASSERT_EQ(platform::CreateReplacement(*b.disk, "UPLOADS.3", file), platform::kOk);
  ASSERT_EQ(platform::Write(*file, "new", 3), platform::kOk);
  // Set after CreateReplacement has already accepted the list, so only a check at the time of
  // placing can still refuse it.
  SetReadOnly(b.dir / L"UPLOADS.3");
  EXPECT_EQ(SealAndPlace(file), platform::kAccessDenied);
  EXPECT_EQ(FileBytes(b.dir / L"UPLOADS.3"), "kept");
  // The refused placement also has to clear away the finished temporary and its lock file.
  EXPECT_EQ(Entries(b.dir.path), std::vector<std::wstring>{L"UPLOADS.3"});
}

TEST(WinErrors, WindowsErrorsBecomeDosErrorNumbers) {
  Board b;
  CreateDirectoryW((b.dir / L"dir").c_str(), nullptr);
  PutFile(b.dir / L"FILE.TXT", "x");
  PutFile(b.dir / L"LOCKED.TXT", "x");
  // Another program holds this one open and shares nothing.
  const HANDLE locked =
      CreateFileW((b.dir / L"LOCKED.TXT").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  // Without this handle the shared-nothing cases below would meet an ordinary file, so the test
  // stops here if it could not be had.
  ASSERT_NE(locked, INVALID_HANDLE_VALUE);
  FileHandle file;
  struct Case {
    const char* what;
    platform::DosError got;
    platform::DosError want;
  };
  // The calls run in the order written while the array is built, all with LOCKED.TXT still held.
  // Compare the input cases with the opens: a missing directory gives kFileNotFound instead of
  // kPathNotFound, and a directory or a device gives kFileNotFound instead of kAccessDenied. Only
  // the locked file is still refused.
  const Case cases[] = {
      {"open a missing file", OpenRead(*b.disk, "MISSING.TXT"), platform::kFileNotFound},
      {"open in a missing directory", OpenRead(*b.disk, "nodir\\FILE.TXT"), platform::kPathNotFound},
      {"open through a file", OpenRead(*b.disk, "FILE.TXT\\FILE.TXT"), platform::kPathNotFound},
      {"open a directory", OpenRead(*b.disk, "dir"), platform::kAccessDenied},
      {"open a wildcard", OpenRead(*b.disk, "FILE.*"), platform::kFileNotFound},
      {"open a stream", OpenRead(*b.disk, "FILE.TXT:stream"), platform::kFileNotFound},
      {"open a shared-nothing file", OpenRead(*b.disk, "LOCKED.TXT"), platform::kAccessDenied},
      {"erase a shared-nothing file", platform::Erase(*b.disk, "LOCKED.TXT"), platform::kAccessDenied},
      {"replace a shared-nothing file", platform::CreateReplacement(*b.disk, "LOCKED.TXT", file),
       platform::kAccessDenied},
      {"erase a missing file", platform::Erase(*b.disk, "MISSING.TXT"), platform::kFileNotFound},
      {"erase a directory", platform::Erase(*b.disk, "dir"), platform::kAccessDenied},
      {"enter a missing directory", platform::ChangeDir(*b.disk, "nodir"), platform::kPathNotFound},
      {"enter a file", platform::ChangeDir(*b.disk, "FILE.TXT"), platform::kPathNotFound},
      {"replace in a missing directory", platform::CreateReplacement(*b.disk, "nodir\\UPLOADS.3", file),
       platform::kPathNotFound},
      {"replace a directory", platform::CreateReplacement(*b.disk, "dir", file), platform::kAccessDenied},
      // The dry run's judgement answers as the creation does, and makes nothing.
      {"judge a shared-nothing file", platform::JudgeReplacement(*b.disk, "LOCKED.TXT"), platform::kAccessDenied},
      {"judge in a missing directory", platform::JudgeReplacement(*b.disk, "nodir\\UPLOADS.3"),
       platform::kPathNotFound},
      {"judge a directory", platform::JudgeReplacement(*b.disk, "dir"), platform::kAccessDenied},
      {"judge a new file", platform::JudgeReplacement(*b.disk, "UPLOADS.9"), platform::kOk},
      // A work file is there to be read or not there at all, unless it is refused.
      {"input that is there", OpenInputResult(*b.disk, "FILE.TXT"), platform::kOk},
      {"input missing", OpenInputResult(*b.disk, "MISSING.TXT"), platform::kFileNotFound},
      {"input in a missing directory", OpenInputResult(*b.disk, "nodir\\FILE.TXT"), platform::kFileNotFound},
      {"input that is a directory", OpenInputResult(*b.disk, "dir"), platform::kFileNotFound},
      {"input that is a device", OpenInputResult(*b.disk, "COM1"), platform::kFileNotFound},
      {"input shared with nobody", OpenInputResult(*b.disk, "LOCKED.TXT"), platform::kAccessDenied},
  };
  // The results are already in, so one wrong answer does not hide the others, and the label tells
  // which case it was.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // Has to come before the check below, which could not open the file while this handle shares
  // nothing.
  CloseHandle(locked);
  EXPECT_EQ(FileBytes(b.dir / L"LOCKED.TXT"), "x");
}

TEST(WinErrors, ALinkToNothingIsDanglingAndGoes) {
  Board b;
  PutFile(b.dir / L"FILE.TXT", "x");
  // UPLOADS.1 points at a name that does not exist, UPLOADS.2 at a real file. Making links can
  // need a privilege, so a refusal skips the test.
  if (!CreateSymbolicLinkW((b.dir / L"UPLOADS.1").c_str(), (b.dir / L"GONE.TXT").c_str(), 0) ||
      !CreateSymbolicLinkW((b.dir / L"UPLOADS.2").c_str(), (b.dir / L"FILE.TXT").c_str(), 0) ||
      !Exists(b.dir / L"UPLOADS.2"))  // wine says yes and makes none
    GTEST_SKIP() << "no symbolic links here";
  EXPECT_EQ(platform::Look(*b.disk, "UPLOADS.1"), platform::Standing::kLinkToNothing);
  // Only says that a link with a living target is not dangling; which other standing it gets is
  // left open.
  EXPECT_NE(platform::Look(*b.disk, "UPLOADS.2"), platform::Standing::kLinkToNothing);
  EXPECT_EQ(platform::Look(*b.disk, "FILE.TXT"), platform::Standing::kFile);
  EXPECT_EQ(platform::Look(*b.disk, "MISSING.TXT"), platform::Standing::kNothing);
  EXPECT_EQ(OpenInputResult(*b.disk, "UPLOADS.1"), platform::kFileNotFound);
  // Erasing takes the link itself, so a missing target does not make it fail. The other link and
  // its target stay.
  EXPECT_EQ(platform::Erase(*b.disk, "UPLOADS.1"), platform::kOk);
  EXPECT_EQ(Entries(b.dir.path), (std::vector<std::wstring>{L"FILE.TXT", L"UPLOADS.2"}));
}

TEST(WinReplacement, CommitAndDiscardLeaveNoTemporary) {
  Board b;
  PutFile(b.dir / L"UPLOADS.3", "old");
  {
    FileHandle file;
    ASSERT_EQ(platform::CreateReplacement(*b.disk, "UPLOADS.3", file), platform::kOk);
    ASSERT_EQ(platform::Write(*file, "half", 4), platform::kOk);
    // While it is written, the old list is what the board shows; beside it
    // the temporary and its writer's lock file.
    EXPECT_EQ(FileBytes(b.dir / L"UPLOADS.3"), "old");
    // The three are UPLOADS.3, the temporary and the lock file. The handle then leaves its scope
    // without being placed, and only UPLOADS.3 may remain.
    EXPECT_EQ(Entries(b.dir.path).size(), 3u);
  }  // discarded unfinished
  EXPECT_EQ(FileBytes(b.dir / L"UPLOADS.3"), "old");
  EXPECT_EQ(Entries(b.dir.path), std::vector<std::wstring>{L"UPLOADS.3"});

  ASSERT_EQ(Replace(*b.disk, "UPLOADS.3", "new list"), platform::kOk);
  // No UPLOADS.4 exists yet, so this covers placing a new list, where the call above replaced an
  // old one.
  ASSERT_EQ(Replace(*b.disk, "UPLOADS.4", "first"), platform::kOk);
  EXPECT_EQ(FileBytes(b.dir / L"UPLOADS.3"), "new list");
  EXPECT_EQ(Entries(b.dir.path), (std::vector<std::wstring>{L"UPLOADS.3", L"UPLOADS.4"}));
}

TEST(WinReplacement, TemporaryNamesCannotBePredicted) {
  Board b;
  // Both stay open to the end of the test, so that two temporaries for the same list stand side by
  // side.
  FileHandle first, second;
  ASSERT_EQ(platform::CreateReplacement(*b.disk, "UPLOADS.3", first), platform::kOk);
  ASSERT_EQ(platform::CreateReplacement(*b.disk, "UPLOADS.3", second), platform::kOk);
  std::vector<std::wstring> temporaries, locks;
  for (const std::wstring& name : Entries(b.dir.path))
    (name.size() > 4 && name.substr(name.size() - 4) == L".tmp" ? temporaries : locks).push_back(name);
  // One lock file of this process for the directory, named in both temporaries.
  ASSERT_EQ(temporaries.size(), 2u);
  ASSERT_EQ(locks.size(), 1u);
  const std::wstring writer = std::to_wstring(GetCurrentProcessId()) + L"-";
  ASSERT_EQ(locks[0].rfind(L".UPLOADS." + writer, 0), 0u) << Dos(locks[0]);
  // For process 1234 that is 9 for ".UPLOADS.", 5 for "1234-", 16 that vary and an ending of 5: 35
  // characters.
  ASSERT_EQ(locks[0].size(), std::wstring(L".UPLOADS.").size() + writer.size() + 16 + 5);
  // Skips the 9 characters of ".UPLOADS." and keeps the process number, the dash and the 16
  // characters after it: 21 for process 1234.
  const std::wstring identity = locks[0].substr(9, writer.size() + 16);
  for (const std::wstring& name : temporaries) {
    EXPECT_EQ(name.rfind(L".UPLOADS.3." + identity + L"-", 0), 0u) << Dos(name);
    // Again for process 1234: 11 for ".UPLOADS.3.", 21 of identity, a dash, 16 more and 4 for
    // ".tmp" make 53.
    EXPECT_EQ(name.size(), std::wstring(L".UPLOADS.3.").size() + identity.size() + 1 + 16 + 4);
  }
  // Everything else in the two names is the same, so the difference must lie in the 16 characters
  // after the identity.
  EXPECT_NE(temporaries[0], temporaries[1]);
}

// A run killed outright leaves its temporary; its lock file goes with its
// handles. The next run in the directory takes the temporary away; one of a
// run still going, whose lock is held, stays.
TEST(WinReplacement, ATemporaryOfAKilledRunGoesAndOneOfARunningRunStays) {
  Board b;
  // The path is quoted because it may hold spaces, which would split it into several arguments.
  Child child = StartChild(L"--child-hold \"" + b.dir.path + L"\"");
  // The child says this once its files are there; listing the directory earlier could miss them.
  ASSERT_EQ(ReadLine(child), "ready");
  const std::vector<std::wstring> held = Entries(b.dir.path);
  ASSERT_EQ(held.size(), 2u) << "the child's temporary and its lock file";

  ASSERT_EQ(Replace(*b.disk, "UPLOADS.3", "mine"), platform::kOk);
  std::vector<std::wstring> want = held;
  want.push_back(L"UPLOADS.3");
  // Entries gives its names in sorted order, so the added one has to be sorted in before the
  // comparison.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Entries(b.dir.path), want);

  TerminateProcess(child.process, 9);  // killed outright: nothing of it cleans up
  // TerminateProcess only asks for the end. The wait makes sure the process is gone, and its
  // handles with it, before the directory is listed; the 9 is the exit code given above.
  EXPECT_EQ(WaitChild(child), 9u);
  const std::vector<std::wstring> left = Entries(b.dir.path);
  EXPECT_EQ(left.size(), 2u) << "the temporary and UPLOADS.3; the lock went with the process";
  // The next run: a disk of its own.
  const platform::DiskHandle next = platform::NewDisk();
  ASSERT_EQ(platform::SelectDrive(*next, static_cast<char>(b.dir.path[0])), platform::kOk);
  ASSERT_EQ(platform::ChangeDir(*next, Dos(b.dir.path)), platform::kOk);
  ASSERT_EQ(Replace(*next, "UPLOADS.4", "next run"), platform::kOk);
  EXPECT_EQ(Entries(b.dir.path), (std::vector<std::wstring>{L"UPLOADS.3", L"UPLOADS.4"}));
}

TEST(WinReplacement, CtrlCRemovesTheUnfinishedTemporary) {
  Board b;
  Child child = StartChild(L"--child-stop \"" + b.dir.path + L"\"");
  // Windows ends the process with STATUS_CONTROL_C_EXIT, wine with 0.
  const DWORD code = WaitChild(child);
  // The exit code differs between hosts, so what counts is the empty directory below: neither the
  // temporary nor the lock file is left.
  EXPECT_TRUE(code == static_cast<DWORD>(STATUS_CONTROL_C_EXIT) || code == 0) << code;
  EXPECT_TRUE(Entries(b.dir.path).empty());
}

TEST(WinProcess, ArgumentsAreTheCommandLineWordsInCodePage437) {
  // The child answers with each word's bytes in hex and a space after each word: "a b" comes back
  // as 612062 and É as 90. The character without a code page form becomes 3F, a question mark, and
  // the empty word leaves just its space, hence the two spaces at the end.
  Child child = StartChild(L"--child-arguments R\u00C9SUM\u00C9 \"a b\" \u4E00 \"\"");
  // --child-arguments, RÉSUMÉ, "a b", a character code page 437 lacks, an empty word.
  EXPECT_EQ(ReadLine(child), "2D2D6368696C642D617267756D656E7473 529053554D90 612062 3F  ");
  EXPECT_EQ(WaitChild(child), 0u);
}

TEST(WinProcess, FreeMemoryIsWhatTheSystemReports) {
  MEMORYSTATUSEX status{};
  // GlobalMemoryStatusEx fails unless the size is filled in first.
  status.dwLength = sizeof status;
  ASSERT_TRUE(GlobalMemoryStatusEx(&status));
  const uint64_t free = platform::FreeMemory();
  EXPECT_GT(free, 0u);
  // Held against the total and not the memory available, which can change between the two calls.
  EXPECT_LE(free, status.ullTotalPhys);
}

}  // namespace
