// The platform layer's files on Windows. DOS names become full paths as
// win32_names.h says. The read-only attribute is tested before a file is
// written, emptied, replaced or erased, since a host need not enforce it (wine
// run as root does not). Every system call goes through the table of
// win32_calls.h.
#include <windows.h>

#include <cwchar>
#include <string>
#include <vector>

#include "platform/dos_names.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/temporary.h"
#include "platform/win32_calls.h"
#include "platform/win32_records.h"
#include "platform/win32_names.h"
#include "platform/win32_stop.h"

namespace platform {

namespace {

using win32::CurrentDirectory;
using win32::DriveDirectory;
using win32::FormName;
using win32::Leaf;
using win32::Name;
using win32::Sys;

// The attributes of what a full path names, or the DOS error of the look-up.
int Attributes(const std::wstring& path, DWORD& attributes) {
  attributes = Sys().GetFileAttributesW(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? DosError(kLookUp, GetLastError()) : kOk;
}

bool IsDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnly(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void CloseIfOpen(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE) Sys().CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

// Closes an uncommitted replacement and removes it. With the stop locked.
void DiscardLocked(File& file) {
  CloseIfOpen(file.handle);
  if (!file.temp_path.empty()) Sys().DeleteFileW(file.temp_path.c_str());
  file.temp_path.clear();
  win32::ReleaseReplacement(&file);
}

// Removes the temporaries of runs that were killed outright. The writer of a
// temporary that is still running keeps it: its process is there, and its
// handle shares no deletion.
void RemoveStaleTemporaries(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = Sys().FindFirstFileExW((dir + L"*.tmp").c_str(), FindExInfoBasic, &entry,
                                             FindExSearchNameMatch, nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  const uint64_t self = ProcessId();
  do {
    const std::string name = win32::Cp437(entry.cFileName, wcslen(entry.cFileName));
    if (temporary::IsLeftover(name, self, ProcessGone)) Sys().DeleteFileW((dir + entry.cFileName).c_str());
  } while (Sys().FindNextFileW(find, &entry));
  Sys().FindClose(find);
}

// Takes an opened handle as the run's file when it is a regular file on a
// disk; anything else is closed again and gives `refusal`.
int Adopt(HANDLE handle, int refusal, FileHandle& file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (Sys().GetFileType(handle) != FILE_TYPE_DISK || !Sys().GetFileInformationByHandle(handle, &info) ||
      IsDirectory(info.dwFileAttributes)) {
    Sys().CloseHandle(handle);
    return refusal;
  }
  file.reset(new File);
  file->handle = handle;
  return kOk;
}

// Forms the name of a file that a step opens or erases and reads its
// attributes; 0, or the step's error. A device is refused before anything
// touches it: a port or the console could block the run.
int LookUp(Disk& disk, std::string_view name, Name& target, DWORD& attributes) {
  if (name.empty()) return kFileNotFound;
  target = FormName(disk, name);
  if (target.error != kOk) return target.error;
  if (target.leaf == Leaf::kInvalid) return kFileNotFound;
  if (target.leaf == Leaf::kDevice) return kAccessDenied;
  return Attributes(target.path, attributes);
}

// The volume and file index of what a name stands for, or false.
bool Identity(Disk& disk, std::string_view name, BY_HANDLE_FILE_INFORMATION& info) {
  if (name.empty()) return false;
  const Name target = FormName(disk, name);
  if (target.error != kOk || target.leaf != Leaf::kPlain) return false;
  const HANDLE handle = Sys().CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = Sys().GetFileInformationByHandle(handle, &info) != 0;
  Sys().CloseHandle(handle);
  return known;
}

}  // namespace

void DiskDeleter::operator()(Disk* disk) const {
  for (DriveDirectory& dir : disk->dirs) CloseIfOpen(dir.held);
  delete disk;
}

void FileDeleter::operator()(File* file) const {
  if (!file->temp_path.empty()) {
    win32::LockStop();
    DiscardLocked(*file);
    win32::UnlockStop();
  }
  CloseIfOpen(file->handle);
  delete file;
}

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

int Open(Disk& disk, std::string_view name, Access access, FileHandle& file) {
  Name target;
  DWORD attributes = 0;
  if (const int err = LookUp(disk, name, target, attributes); err != kOk) return err;
  if (IsDirectory(attributes)) return kAccessDenied;
  if (access == Access::kReadWrite && IsReadOnly(attributes)) return kAccessDenied;
  const DWORD rights = access == Access::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const HANDLE handle = Sys().CreateFileW(target.path.c_str(), rights, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return DosError(kOpen, GetLastError());
  return Adopt(handle, kAccessDenied, file);
}

int OpenInput(Disk& disk, std::string_view name, FileHandle& file) {
  // Windows has no owners to weigh: what is not a regular file that this
  // user may read is simply not there.
  if (name.empty()) return kFileNotFound;
  const Name target = FormName(disk, name);
  if (target.error != kOk || target.leaf != Leaf::kPlain) return kFileNotFound;
  DWORD attributes = 0;
  if (Attributes(target.path, attributes) == kOk && IsDirectory(attributes)) return kFileNotFound;
  const HANDLE handle = Sys().CreateFileW(target.path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                          FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return DosError(kOpenInput, GetLastError());
  return Adopt(handle, kFileNotFound, file);
}

Standing Look(Disk& disk, std::string_view name) {
  if (name.empty()) return Standing::kNothing;
  const Name target = FormName(disk, name);
  if (target.error != kOk) return Standing::kNothing;
  if (target.leaf == Leaf::kDevice) return Standing::kOther;
  if (target.leaf != Leaf::kPlain) return Standing::kNothing;
  // The attributes are a link's own; opening it follows it.
  DWORD attributes = 0;
  if (Attributes(target.path, attributes) != kOk) return Standing::kNothing;
  if (IsDirectory(attributes)) return Standing::kOther;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    const HANDLE handle = Sys().CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
      return DosError(kLinkTarget, GetLastError()) == kFileNotFound ? Standing::kLinkToNothing : Standing::kOther;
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

int Read(File& file, char* buffer, size_t size, size_t& got) {
  got = 0;
  DWORD n = 0;
  const DWORD ask = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
  if (!Sys().ReadFile(file.handle, buffer, ask, &n, nullptr)) return DosError(kRead, GetLastError());
  got = n;
  return kOk;
}

int Write(File& file, const char* data, size_t size) {
  while (size > 0) {
    DWORD n = 0;
    const DWORD ask = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!Sys().WriteFile(file.handle, data, ask, &n, nullptr)) return DosError(kWrite, GetLastError());
    if (n == 0) return kWriteFault;
    data += n;
    size -= n;
  }
  return kOk;
}

int Close(FileHandle& file) {
  if (!file) return kOk;
  int result = kOk;
  if (file->temp_path.empty() && file->handle != INVALID_HANDLE_VALUE) {
    if (!Sys().CloseHandle(file->handle)) result = DosError(kClose, GetLastError());
    file->handle = INVALID_HANDLE_VALUE;
  }
  file.reset();
  return result;
}

int Erase(Disk& disk, std::string_view name) {
  Name target;
  DWORD attributes = 0;
  if (const int err = LookUp(disk, name, target, attributes); err != kOk) return err;
  if (IsDirectory(attributes) || IsReadOnly(attributes)) return kAccessDenied;
  if (!Sys().DeleteFileW(target.path.c_str())) return DosError(kEntry, GetLastError());
  return kOk;
}

int SelectDrive(Disk& disk, char letter) {
  const int index = dos::DriveIndex(letter);
  if (index < 0) return kPathNotFound;
  const wchar_t root[4] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', L'\0'};
  const UINT type = Sys().GetDriveTypeW(root);
  if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return kPathNotFound;
  disk.drive = index;
  return kOk;
}

int ChangeDir(Disk& disk, std::string_view name) {
  if (name.empty()) return kPathNotFound;
  const Name target = FormName(disk, name);
  if (target.error != kOk) return target.error;
  if (target.leaf == Leaf::kInvalid || target.leaf == Leaf::kDevice) return kPathNotFound;
  // Held open, but others may still rename it or the files in it.
  const HANDLE handle = Sys().CreateFileW(target.path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                          kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return DosError(kEnter, GetLastError());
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

int CreateReplacement(Disk& disk, std::string_view name, FileHandle& file) {
  if (name.empty()) return kPathNotFound;
  const Name target = FormName(disk, name);
  if (target.error != kOk) return target.error;
  if (target.leaf == Leaf::kNone || target.leaf == Leaf::kInvalid) return kPathNotFound;
  if (target.leaf == Leaf::kDevice) return kAccessDenied;
  DWORD attributes = 0;
  if (const int err = Attributes(target.path, attributes); err == kOk) {
    if (IsDirectory(attributes) || IsReadOnly(attributes)) return kAccessDenied;
    // Whatever keeps the old list from being written keeps it from being replaced.
    const HANDLE old = Sys().CreateFileW(target.path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE) return DosError(kOpen, GetLastError());
    Sys().CloseHandle(old);
  } else if (err != kFileNotFound) {
    return err;
  }

  const std::wstring dir = target.path.substr(0, target.leaf_at);
  const std::string leaf = win32::Cp437(target.path.data() + target.leaf_at, target.path.size() - target.leaf_at);
  RemoveStaleTemporaries(dir);
  const uint64_t pid = ProcessId();

  win32::LockStop();
  int result = kOk;
  for (int attempt = 0;; ++attempt) {
    const std::wstring temp = dir + win32::Wide(temporary::Name(leaf, pid, RandomWord()));
    // No one else may erase it while it is being written: it shares no deletion.
    const HANDLE handle = Sys().CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                            CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file.reset(new File);
      file->handle = handle;
      file->temp_path = temp;
      file->final_path = target.path;
      win32::GuardReplacement(file.get());
      break;
    }
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 99) {
      result = DosError(kCreate, error);
      break;
    }
  }
  win32::UnlockStop();
  return result;
}

int SealReplacement(FileHandle& handle) {
  File& file = *handle;
  win32::LockStop();
  int result = kOk;
  if (!Sys().FlushFileBuffers(file.handle)) result = DosError(kFlush, GetLastError());
  if (!Sys().CloseHandle(file.handle) && result == kOk) result = DosError(kClose, GetLastError());
  file.handle = INVALID_HANDLE_VALUE;
  if (result != kOk) DiscardLocked(file);
  win32::UnlockStop();
  if (result != kOk) handle.reset();
  return result;
}

int PlaceReplacement(FileHandle& handle) {
  File& file = *handle;
  win32::LockStop();
  int result = kOk;
  DWORD attributes = 0;
  if (Attributes(file.final_path, attributes) == kOk && (IsReadOnly(attributes) || IsDirectory(attributes)))
    result = kAccessDenied;
  if (result == kOk && !Sys().MoveFileExW(file.temp_path.c_str(), file.final_path.c_str(),
                                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    result = DosError(kPlace, GetLastError());
  if (result == kOk) {
    file.temp_path.clear();
    win32::ReleaseReplacement(&file);
  } else {
    DiscardLocked(file);
  }
  win32::UnlockStop();
  handle.reset();
  return result;
}

int ListDirectory(Disk& disk, std::vector<std::string>& names) {
  const std::wstring dir = CurrentDirectory(disk, disk.drive);
  WIN32_FIND_DATAW entry;
  const HANDLE find = Sys().FindFirstFileExW((dir + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                             nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) return DosError(kList, GetLastError());
  int result = kOk;
  for (;;) {
    const std::wstring_view entry_name(entry.cFileName);
    if (entry_name != L"." && entry_name != L"..") names.push_back(win32::Cp437(entry_name.data(), entry_name.size()));
    if (!Sys().FindNextFileW(find, &entry)) {
      result = DosError(kListNext, GetLastError());
      break;
    }
  }
  Sys().FindClose(find);
  return result;
}

}  // namespace platform
