// The platform layer's files on Windows. DOS names become full paths as
// win32_names.h says. The read-only attribute is tested before a file is
// written, emptied, replaced or erased, since a host need not enforce it (wine
// run as root does not). Every system call goes through the table of
// win32_calls.h.
#include <windows.h>

#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_names.h"
#include "platform/errors.h"
#include "platform/half.h"
#include "platform/platform.h"
#include "platform/replacement.h"
#include "platform/win32_calls.h"
#include "platform/win32_records.h"
#include "platform/win32_names.h"
#include "platform/win32_stop.h"
#include "screen/cp437.h"

namespace platform {

namespace {

using win32::CurrentDirectory;
using win32::DriveDirectory;
using win32::FormName;
using win32::Leaf;
using win32::Name;
using win32::Sys;

// The attributes of what a full path names, or the DOS error of the look-up.
DosError Attributes(const std::wstring& path, DWORD& attributes) {
  attributes = Sys().GetFileAttributesW(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? ErrorOf(kLookUp, GetLastError()) : kOk;
}

bool IsDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnly(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

// The words of the layer's own refusals.
constexpr std::string_view kReadOnly = "Read-only file";
constexpr std::string_view kIsDirectory = "Is a directory";

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void CloseIfOpen(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE) Sys().CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

// A handle just opened, closed again should memory run out before a record
// holds it.
struct Opened {
  HANDLE handle;
  ~Opened() { CloseIfOpen(handle); }
  // Hands the handle over to the record that holds it now.
  HANDLE Release() { return std::exchange(handle, INVALID_HANDLE_VALUE); }
};

// A search of a directory's entries, closed however the reading ends.
struct Search {
  HANDLE find;
  ~Search() {
    if (find != INVALID_HANDLE_VALUE) Sys().FindClose(find);
  }
};

// Closes an uncommitted replacement and removes it. With the stops held.
void DiscardLocked(File& file) {
  CloseIfOpen(file.handle);
  if (!file.temp_path.empty()) Sys().DeleteFileW(file.temp_path.c_str());
  file.temp_path.clear();
  win32::ReleaseReplacement(&file);
}

// Which directory a full name ending with "\\" is, as places are told apart:
// its UTF-16 units with ASCII letters in upper case. Windows ignores case;
// two spellings that differ in other letters only get a place each, which
// costs a second sweep and never mixes two directories.
std::string KeyOf(const std::wstring& dir) {
  std::string key;
  for (wchar_t c : dir) {
    if (c < 0x80) c = static_cast<wchar_t>(AsciiUpper(static_cast<char>(c)));
    key.push_back(static_cast<char>(c & 0xFF));
    key.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return key;
}

// The disk's place of a directory, made on first use.
std::shared_ptr<replacement::Place> PlaceOf(Disk& disk, const std::wstring& dir) {
  const std::string key = KeyOf(dir);
  if (std::shared_ptr<replacement::Place> place = replacement::Find(disk.places, key)) return place;
  auto place = std::make_shared<replacement::Place>();
  place->key = key;
  place->dir.reset(new replacement::Directory{dir});
  disk.places.push_back(place);
  return place;
}

// The names of the entries of a directory given by its full name ending
// with "\\", "." and ".." left out.
DosError ListEntries(const std::wstring& dir, std::vector<std::string>& names) {
  WIN32_FIND_DATAW entry;
  const Search search{Sys().FindFirstFileExW((dir + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH)};
  if (search.find == INVALID_HANDLE_VALUE) return ErrorOf(kList, GetLastError());
  for (;;) {
    const std::wstring_view entry_name(entry.cFileName);
    if (entry_name != L"." && entry_name != L"..") names.push_back(win32::Cp437(entry_name.data(), entry_name.size()));
    if (!Sys().FindNextFileW(search.find, &entry)) return ErrorOf(kListNext, GetLastError());
  }
}

// Takes an opened handle as the run's file when it is a regular file on a
// disk; anything else is closed again and gives `refusal`.
DosError Adopt(HANDLE handle, DosError refusal, FileHandle& file) {
  Opened opened{handle};
  BY_HANDLE_FILE_INFORMATION info{};
  if (Sys().GetFileType(handle) != FILE_TYPE_DISK || !Sys().GetFileInformationByHandle(handle, &info) ||
      IsDirectory(info.dwFileAttributes))
    return refusal;
  file.reset(new File);
  file->handle = opened.Release();
  return kOk;
}

// Forms the name of a file that a step opens or erases and reads its
// attributes; 0, or the step's error. A device is refused before anything
// touches it: a port or the console could block the run.
DosError LookUp(Disk& disk, std::string_view name, Name& target, DWORD& attributes) {
  target = FormName(disk, name);
  if (target.error != kOk) return target.error;
  if (target.leaf == Leaf::kInvalid) return kFileNotFound;
  if (target.leaf == Leaf::kDevice) return kAccessDenied;
  return Attributes(target.path, attributes);
}

// The volume and file index of what a name stands for, or false.
bool Identity(Disk& disk, std::string_view name, BY_HANDLE_FILE_INFORMATION& info) {
  const Name target = FormName(disk, name);
  if (target.error != kOk || target.leaf != Leaf::kPlain) return false;
  const HANDLE handle = Sys().CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = Sys().GetFileInformationByHandle(handle, &info) != 0;
  Sys().CloseHandle(handle);
  return known;
}

// What refuses a replacement of `name` before anything is made: a name that
// cannot be formed or has no last part (3), a device, a directory, a
// read-only file or an old file this user may not write in its place (5);
// `target` is the name formed.
DosError Refusal(Disk& disk, std::string_view name, Name& target) {
  target = FormName(disk, name);
  if (target.error != kOk) return target.error;
  if (target.leaf == Leaf::kNone || target.leaf == Leaf::kInvalid) return kPathNotFound;
  if (target.leaf == Leaf::kDevice) return kAccessDenied;
  DWORD attributes = 0;
  if (const DosError err = Attributes(target.path, attributes); err == kOk) {
    if (IsDirectory(attributes) || IsReadOnly(attributes))
      return Refused(kAccessDenied, IsDirectory(attributes) ? kIsDirectory : kReadOnly);
    // Whatever keeps the old list from being written keeps it from being
    // replaced; opened to ask, it is not written.
    const HANDLE old = Sys().CreateFileW(target.path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE) return ErrorOf(kOpen, GetLastError());
    Sys().CloseHandle(old);
  } else if (err != kFileNotFound) {
    return err;
  }
  return kOk;
}

}  // namespace

void DiskDeleter::operator()(Disk* disk) const {
  for (DriveDirectory& dir : disk->dirs) CloseIfOpen(dir.held);
  delete disk;
}

void FileDeleter::operator()(File* file) const {
  if (!file->temp_path.empty()) {
    const StopsHeld held;
    DiscardLocked(*file);
  }
  CloseIfOpen(file->handle);
  delete file;
}

namespace replacement {

void DirectoryDeleter::operator()(Directory* dir) const { delete dir; }

// Closing the handle erases the file: it was opened to go when closed.
void LockDeleter::operator()(Lock* lock) const {
  if (lock->handle != INVALID_HANDLE_VALUE) Sys().CloseHandle(lock->handle);
  delete lock;
}

Attempt TakeLock(Directory& dir, const std::string& name, LockHandle& lock) {
  LockHandle made(new Lock);
  const std::wstring path = dir.path + win32::Wide(name);
  // Created and held in one step: nobody else may open it to erase it, and
  // the system erases it when this process lets it go or ends.
  made->handle = Sys().CreateFileW(path.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (made->handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    return Attempt{taken, taken ? kOk : ErrorOf(kCreate, error)};
  }
  lock = std::move(made);
  return Attempt{};
}

LockState ProbeLock(Directory& dir, const std::string& name, LockHandle& stale) {
  LockHandle probe(new Lock);
  const std::wstring path = dir.path + win32::Wide(name);
  // Its writer shares no deletion while it holds it: asking for deletion
  // is refused then. A lock file a power cut left is had, and goes when closed.
  probe->handle = Sys().CreateFileW(path.c_str(), DELETE, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_DELETE_ON_CLOSE | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (probe->handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? LockState::kAbsent : LockState::kHeld;
  }
  stale = std::move(probe);
  return LockState::kFree;
}

DosError ListNames(Directory& dir, std::vector<std::string>& names) { return ListEntries(dir.path, names); }

void EraseName(Directory& dir, const std::string& name) { Sys().DeleteFileW((dir.path + win32::Wide(name)).c_str()); }

}  // namespace replacement

DiskHandle NewDisk() {
  DiskHandle disk(new Disk);
  std::wstring start(MAX_PATH, L'\0');
  DWORD n = Sys().GetCurrentDirectoryW(static_cast<DWORD>(start.size()), start.data());
  if (n >= start.size()) {
    start.resize(n);
    n = Sys().GetCurrentDirectoryW(static_cast<DWORD>(start.size()), start.data());
  }
  start.resize(n < start.size() ? n : 0);
  if (start.empty()) return disk;  // drive C where it stands
  const int letter = start.size() >= 2 && start[1] == L':' ? dos::DriveIndex(static_cast<char>(start[0])) : -1;
  disk->drive = letter >= 0 ? letter : win32::kNoLetter;
  disk->dirs[static_cast<size_t>(disk->drive)].path = win32::Extended(start);
  return disk;
}

namespace half {

DosError Open(Disk& disk, std::string_view name, Access access, FileHandle& file) {
  Name target;
  DWORD attributes = 0;
  if (const DosError err = LookUp(disk, name, target, attributes); err != kOk) return err;
  if (IsDirectory(attributes)) return Refused(kAccessDenied, kIsDirectory);
  if (access == Access::kReadWrite && IsReadOnly(attributes)) return Refused(kAccessDenied, kReadOnly);
  const DWORD rights = access == Access::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const HANDLE handle = Sys().CreateFileW(target.path.c_str(), rights, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrorOf(kOpen, GetLastError());
  return Adopt(handle, kAccessDenied, file);
}

DosError OpenInput(Disk& disk, std::string_view name, FileHandle& file) {
  // Windows has no owners to weigh: what is not a regular file that this
  // user may read is simply not there.
  const Name target = FormName(disk, name);
  if (target.error != kOk || target.leaf != Leaf::kPlain) return kFileNotFound;
  DWORD attributes = 0;
  if (Attributes(target.path, attributes) == kOk && IsDirectory(attributes)) return kFileNotFound;
  const HANDLE handle = Sys().CreateFileW(target.path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrorOf(kOpenInput, GetLastError());
  return Adopt(handle, kFileNotFound, file);
}

Standing Look(Disk& disk, std::string_view name) {
  const Name target = FormName(disk, name);
  if (target.error != kOk) return Standing::kNothing;
  if (target.leaf == Leaf::kDevice) return Standing::kOther;
  if (target.leaf != Leaf::kPlain) return Standing::kNothing;
  // The attributes are a link's own; opening it follows it.
  DWORD attributes = 0;
  if (Attributes(target.path, attributes) != kOk) return Standing::kNothing;
  if (IsDirectory(attributes)) return Standing::kDirectory;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    const HANDLE handle = Sys().CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      return ErrorOf(kLinkTarget, GetLastError()) == kFileNotFound ? Standing::kLinkToNothing : Standing::kOther;
    Sys().CloseHandle(handle);
  }
  return IsReadOnly(attributes) ? Standing::kReadOnlyFile : Standing::kFile;
}

// Windows keeps a read-only attribute (which the callers look at first) and
// access lists, which only the erase itself can judge.
bool MayErase(Disk&, std::string_view) { return true; }

bool SameFile(Disk& disk, std::string_view a, std::string_view b) {
  BY_HANDLE_FILE_INFORMATION info_a{}, info_b{};
  return Identity(disk, a, info_a) && Identity(disk, b, info_b) &&
         info_a.dwVolumeSerialNumber == info_b.dwVolumeSerialNumber && info_a.nFileIndexHigh == info_b.nFileIndexHigh &&
         info_a.nFileIndexLow == info_b.nFileIndexLow;
}

DosError Erase(Disk& disk, std::string_view name) {
  Name target;
  DWORD attributes = 0;
  if (const DosError err = LookUp(disk, name, target, attributes); err != kOk) return err;
  if (IsDirectory(attributes) || IsReadOnly(attributes))
    return Refused(kAccessDenied, IsDirectory(attributes) ? kIsDirectory : kReadOnly);
  if (!Sys().DeleteFileW(target.path.c_str())) return ErrorOf(kEntry, GetLastError());
  return kOk;
}

DosError ChangeDir(Disk& disk, std::string_view name) {
  const Name target = FormName(disk, name);
  if (target.error != kOk) return target.error;
  if (target.leaf == Leaf::kInvalid || target.leaf == Leaf::kDevice) return kPathNotFound;
  // Held open, but others may still rename it or the files in it.
  const HANDLE handle = Sys().CreateFileW(target.path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                          kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return ErrorOf(kEnter, GetLastError());
  BY_HANDLE_FILE_INFORMATION info{};
  if (!Sys().GetFileInformationByHandle(handle, &info) || !IsDirectory(info.dwFileAttributes)) {
    Sys().CloseHandle(handle);
    return kPathNotFound;
  }
  DriveDirectory& dir = disk.dirs[static_cast<size_t>(target.slot)];
  CloseIfOpen(dir.held);
  dir.held = handle;
  dir.path = target.path;
  return kOk;
}

DosError JudgeReplacement(Disk& disk, std::string_view name) {
  Name target;
  return Refusal(disk, name, target);
}

DosError CreateReplacement(Disk& disk, std::string_view name, FileHandle& file, Permissions) {
  Name target;
  if (const DosError err = Refusal(disk, name, target); err != kOk) return err;

  const std::wstring dir = target.path.substr(0, target.leaf_at);
  const std::string leaf = win32::Cp437(target.path.data() + target.leaf_at, target.path.size() - target.leaf_at);
  // Every allocation comes before the stops are held: the handler waits on
  // them, and a failure must find them let go.
  FileHandle made(new File);
  made->final_path = target.path;
  if (const DosError err = replacement::Join(PlaceOf(disk, dir), leaf, made->share); err != kOk) return err;
  win32::PrepareGuard();
  std::string temp_name;
  const DosError err = replacement::MakeTemporary(made->share, leaf, temp_name, [&](const std::string& temp) {
    std::wstring path = dir + win32::Wide(temp);
    const StopsHeld held;
    // No one else may erase it while it is being written: it shares no deletion.
    const HANDLE handle = Sys().CreateFileW(path.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      const bool taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
      return replacement::Attempt{taken, taken ? kOk : ErrorOf(kCreate, error)};
    }
    made->handle = handle;
    made->temp_path = std::move(path);
    win32::GuardReplacement(made.get());
    return replacement::Attempt{};
  });
  if (err != kOk) return err;
  file = std::move(made);
  return kOk;
}

}  // namespace half

DosError Read(File& file, char* buffer, size_t size, size_t& got) {
  got = 0;
  DWORD n = 0;
  const DWORD ask = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!Sys().ReadFile(file.handle, buffer, ask, &n, nullptr)) return ErrorOf(kRead, GetLastError());
  got = n;
  return kOk;
}

DosError Write(File& file, const char* data, size_t size) {
  while (size > 0) {
    DWORD n = 0;
    const DWORD ask = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!Sys().WriteFile(file.handle, data, ask, &n, nullptr)) return ErrorOf(kWrite, GetLastError());
    if (n == 0) return kWriteFault;
    data += n;
    size -= n;
  }
  return kOk;
}

DosError Close(FileHandle& file) {
  if (!file) return kOk;
  DosError result = kOk;
  if (file->temp_path.empty() && file->handle != INVALID_HANDLE_VALUE) {
    if (!Sys().CloseHandle(file->handle)) result = ErrorOf(kClose, GetLastError());
    file->handle = INVALID_HANDLE_VALUE;
  }
  file.reset();
  return result;
}

DosError SelectDrive(Disk& disk, char letter) {
  const int index = dos::DriveIndex(letter);
  if (index < 0) return kPathNotFound;
  const wchar_t root[4] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', L'\0'};
  const UINT type = Sys().GetDriveTypeW(root);
  if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return kPathNotFound;
  disk.drive = index;
  return kOk;
}

// The data is on the disk when the flush returns: there is no start to make
// apart from the wait.
DosError SealReplacement(FileHandle& handle, Sealing) {
  File& file = *handle;
  DosError result = kOk;
  {
    const StopsHeld held;
    if (!Sys().FlushFileBuffers(file.handle)) result = ErrorOf(kFlush, GetLastError());
    if (!Sys().CloseHandle(file.handle) && result == kOk) result = ErrorOf(kClose, GetLastError());
    file.handle = INVALID_HANDLE_VALUE;
    if (result != kOk) DiscardLocked(file);
  }
  if (result != kOk) handle.reset();
  return result;
}

DosError WaitSealed(FileHandle&) { return kOk; }

// The rename is written through, so there are no entries left for later.
DosError PlaceReplacement(FileHandle& handle, Entries) {
  File& file = *handle;
  DosError result = kOk;
  {
    const StopsHeld held;
    DWORD attributes = 0;
    if (Attributes(file.final_path, attributes) == kOk && (IsReadOnly(attributes) || IsDirectory(attributes)))
      result = kAccessDenied;
    // Write-through: the new name is on the disk when the call returns.
    if (result == kOk && !Sys().MoveFileExW(file.temp_path.c_str(), file.final_path.c_str(),
                                            MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
      result = ErrorOf(kPlace, GetLastError());
    if (result == kOk) {
      file.temp_path.clear();
      win32::ReleaseReplacement(&file);
    } else {
      DiscardLocked(file);
    }
  }
  handle.reset();
  return result;
}

// Windows has no call that puts a directory's entries on the disk: an erase
// is logged by the file system itself, and a rename written through.
DosError FlushDirectory(Disk&) { return kOk; }

DosError ListDirectory(Disk& disk, std::vector<std::string>& names) {
  return ListEntries(CurrentDirectory(disk, disk.drive), names);
}

std::string CurrentDirectoryName(Disk& disk) {
  std::wstring path = CurrentDirectory(disk, disk.drive);
  // As a sysop writes it: without the "\\?\" form, and no final "\" but a root's.
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    path.replace(0, 8, L"\\\\");
  } else if (path.rfind(L"\\\\?\\", 0) == 0) {
    path.erase(0, 4);
  }
  if (path.size() > 3 && path.back() == L'\\') path.pop_back();
  return win32::Cp437(path.data(), path.size());
}

// Windows looks names up ignoring case by itself, and only the erase can
// judge its access lists: the look and the erase by a name are all there is.
std::vector<ListedEntry> LookListed(Disk& disk, const std::vector<std::string>& names) {
  std::vector<ListedEntry> entries;
  entries.reserve(names.size());
  for (const std::string& name : names) entries.push_back({half::Look(disk, name), true, {}});
  return entries;
}

DosError EraseListed(Disk& disk, std::string_view name) { return half::Erase(disk, name); }

}  // namespace platform
