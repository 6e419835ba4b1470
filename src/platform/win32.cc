// The platform layer on Windows: files and the process. DOS names are CP437
// bytes; they become UTF-16 through code page 437 and are made full paths
// here, from the disk's own current drive and the current directory of each
// drive, never the process's. Windows tells no case apart in names, so no
// look-up by case is needed. The read-only attribute is tested before a file
// is written, emptied, replaced or erased, since a host need not enforce it
// (wine run as root does not).
#include <windows.h>
#include <shellapi.h>

#include <array>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_stop.h"

namespace platform {

namespace {

constexpr int kDrives = 26;
constexpr int kNoLetter = kDrives;  // the start directory was a network path

// The current directory of one drive.
struct DriveDirectory {
  std::wstring path;                   // full, "\\?\" form; empty until first used
  HANDLE held = INVALID_HANDLE_VALUE;  // the directory ChangeDir entered
};

}  // namespace

struct Disk {
  int drive = 2;  // A is 0
  std::array<DriveDirectory, kDrives + 1> dirs;
};

struct File {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring temp_path;   // replacement: its full name until committed
  std::wstring final_path;  // replacement: the full name it takes when committed
};

namespace {

// ---- Names ----------------------------------------------------------------

std::wstring Wide(std::string_view bytes) {
  std::wstring wide;
  if (bytes.empty()) return wide;
  const int size = static_cast<int>(bytes.size());
  wide.resize(bytes.size());
  const int n = MultiByteToWideChar(437, 0, bytes.data(), size, wide.data(), size);
  wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return wide;
}

// Characters that code page 437 lacks become "?", never a look-alike.
std::string Cp437(const wchar_t* wide, size_t length) {
  std::string bytes;
  if (length == 0) return bytes;
  const int size = static_cast<int>(length);
  const int n = WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return bytes;
  bytes.resize(static_cast<size_t>(n));
  WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, wide, size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

int DriveIndex(char letter) {
  const char c = Upper(letter);
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// "C:\x" and "\\server\share\x" in the "\\?\" form that takes names as they
// stand, at any length.
std::wstring Extended(const std::wstring& path) {
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

// The length of the root of a full path in "\\?\" form, its final "\" included:
// "\\?\C:\" or "\\?\UNC\server\share\".
size_t RootLength(const std::wstring& path) {
  size_t at = 4;
  int parts = 1;
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    at = 8;
    parts = 2;
  }
  for (; parts > 0; --parts) {
    const size_t slash = path.find(L'\\', at);
    if (slash == std::wstring::npos) return path.size();
    at = slash + 1;
  }
  return at;
}

void EnsureSlash(std::wstring& path) {
  if (path.empty() || path.back() != L'\\') path += L'\\';
}

// Win32 names a reserved device by the part before any extension.
bool IsDeviceName(std::string_view part) {
  size_t stem = part.find('.');
  if (stem == std::string_view::npos) stem = part.size();
  while (stem > 0 && part[stem - 1] == ' ') --stem;
  std::string upper;
  for (size_t i = 0; i < stem; ++i) upper += Upper(part[i]);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$")
    return true;
  // COM0-COM9 and LPT0-LPT9, and with a superscript two (0xFD in code page 437).
  if (upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0))
    return (upper[3] >= '0' && upper[3] <= '9') || upper[3] == '\xFD';
  return false;
}

bool IsInvalidPart(std::string_view part) {
  for (char c : part) {
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) return true;
  }
  return false;
}

enum class Leaf {
  kNone,     // the name ends at a directory: a root, or ".." back to one
  kPlain,    // a file's name
  kDevice,   // a reserved device name such as CON or COM1
  kInvalid,  // characters that no Windows name holds
};

// A DOS name made a full path.
struct Name {
  int slot = 0;            // the drive whose directory the name starts from
  std::wstring path;       // full, "\\?\" form
  size_t leaf_at = 0;      // where the last part starts in path
  Leaf leaf = Leaf::kNone;
};

std::wstring FinalPath(HANDLE handle) {
  std::wstring path(512, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n + 1);
  }
  return {};
}

// The current directory of a drive, ending with "\": the held directory by its
// path now, so that it stays the one entered even when it has been renamed.
std::wstring CurrentDirectory(Disk& disk, int slot) {
  DriveDirectory& dir = disk.dirs[static_cast<size_t>(slot)];
  if (dir.held != INVALID_HANDLE_VALUE) {
    std::wstring now = FinalPath(dir.held);
    if (!now.empty()) dir.path = Extended(now);
  }
  if (dir.path.empty() && slot < kDrives) {
    // A drive not yet used starts where the process stands on it.
    const wchar_t drive[3] = {static_cast<wchar_t>(L'A' + slot), L':', L'\0'};
    wchar_t full[MAX_PATH];
    const DWORD n = GetFullPathNameW(drive, MAX_PATH, full, nullptr);
    dir.path = n > 0 && n < MAX_PATH ? Extended(full) : Extended(std::wstring(drive) + L"\\");
  }
  std::wstring path = dir.path;
  EnsureSlash(path);
  return path;
}

// Forms the full path of a DOS name the way DOS does, part by part: "." stays,
// ".." goes up but never above the root, trailing dots and blanks of a part
// fall away as Win32 drops them. Fails with 3 when a directory on the way
// cannot be named at all.
int FormName(Disk& disk, std::string_view name, Name& out) {
  out = Name{};
  out.slot = disk.drive;
  // A NUL would cut the name short and name another file.
  if (name.find('\0') != std::string_view::npos) return kPathNotFound;
  if (name.size() >= 2 && name[1] == ':') {
    out.slot = DriveIndex(name[0]);
    if (out.slot < 0) return kPathNotFound;
    name.remove_prefix(2);
  }
  std::wstring base = CurrentDirectory(disk, out.slot);
  const size_t root = RootLength(base);
  if (!name.empty() && IsSeparator(name[0])) base.resize(root);

  std::vector<std::pair<std::wstring, Leaf>> parts;
  for (size_t at = root; at < base.size();) {
    size_t end = base.find(L'\\', at);
    if (end == std::wstring::npos) end = base.size();
    if (end > at) parts.emplace_back(base.substr(at, end - at), Leaf::kPlain);
    at = end + 1;
  }
  size_t i = 0;
  while (i < name.size()) {
    size_t end = i;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view part = name.substr(i, end - i);
    i = end + 1;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
    if (part.empty()) continue;
    const Leaf kind = IsInvalidPart(part) ? Leaf::kInvalid : IsDeviceName(part) ? Leaf::kDevice : Leaf::kPlain;
    parts.emplace_back(Wide(part), kind);
  }

  out.path = base.substr(0, root);
  out.leaf_at = out.path.size();
  for (size_t p = 0; p < parts.size(); ++p) {
    if (p + 1 == parts.size()) {
      out.leaf_at = out.path.size();
      out.leaf = parts[p].second;
      out.path += parts[p].first;
    } else {
      if (parts[p].second != Leaf::kPlain) return kPathNotFound;
      out.path += parts[p].first + L'\\';
    }
  }
  return kOk;
}

// ---- Errors and attributes --------------------------------------------------

// Windows shares the first error numbers with DOS.
int DosError(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_NOT_ENOUGH_QUOTA:
      return kWriteFault;
    default:  // a sharing or lock violation, and whatever else refuses
      return kAccessDenied;
  }
}

// The attributes of what a full path names, or the DOS error of the look-up.
int Attributes(const std::wstring& path, DWORD& attributes) {
  attributes = GetFileAttributesW(path.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ? DosError(GetLastError()) : kOk;
}

bool IsDirectory(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
bool IsReadOnly(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_READONLY) != 0; }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void CloseIfOpen(HANDLE& handle) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  handle = INVALID_HANDLE_VALUE;
}

// ---- What a stop must not leave behind -------------------------------------

// The replacements being written, and the console being drawn on. Ctrl+C and
// closing the console window run their handler on a thread of the system's
// own, so both are locked.
SRWLOCK stop_lock = SRWLOCK_INIT;
std::vector<File*> replacements;
HANDLE guarded_console = INVALID_HANDLE_VALUE;
WORD guarded_attribute = 0;

BOOL WINAPI CleanUpOnStop(DWORD) {
  AcquireSRWLockExclusive(&stop_lock);
  for (File* file : replacements) {
    FILE_DISPOSITION_INFO gone{};
    gone.DeleteFile = TRUE;
    if (file->handle != INVALID_HANDLE_VALUE &&
        SetFileInformationByHandle(file->handle, FileDispositionInfo, &gone, sizeof gone))
      continue;  // goes when the process's handles close
    CloseIfOpen(file->handle);
    DeleteFileW(file->temp_path.c_str());
  }
  if (guarded_console != INVALID_HANDLE_VALUE) {
    SetConsoleTextAttribute(guarded_console, guarded_attribute);
    DWORD done = 0;
    WriteConsoleW(guarded_console, L"\r\n", 2, &done, nullptr);
  }
  // The lock stays taken: the process ends now, by the system's own handler,
  // and no list may be put in place before.
  return FALSE;
}

void Forget(File* file) {
  for (size_t i = 0; i < replacements.size(); ++i) {
    if (replacements[i] == file) {
      replacements.erase(replacements.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

// Closes an uncommitted replacement and removes it. Called with the lock held.
void DiscardLocked(File& file) {
  CloseIfOpen(file.handle);
  if (!file.temp_path.empty()) DeleteFileW(file.temp_path.c_str());
  file.temp_path.clear();
  Forget(&file);
}

uint64_t RandomNumber() {
  try {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart) * 0x9E3779B97F4A7C15ull ^ GetCurrentProcessId();
  }
}

constexpr size_t kRandomDigits = 16;

std::wstring Hex(uint64_t value) {
  std::wstring text(kRandomDigits, L'0');
  for (size_t i = kRandomDigits; i-- > 0; value >>= 4) text[i] = L"0123456789abcdef"[value & 0xF];
  return text;
}

// A replacement's temporary name: "." + final name + "." + writer's process
// id + "-" + 16 random hex digits + ".tmp". Gives the process id of a name of
// that form.
bool TemporaryWriter(const std::wstring& name, DWORD& pid) {
  const std::wstring ending = L".tmp";
  if (name.size() < 1 + 1 + 1 + 1 + 1 + kRandomDigits + ending.size() || name[0] != L'.') return false;
  if (name.compare(name.size() - ending.size(), ending.size(), ending) != 0) return false;
  const size_t random_at = name.size() - ending.size() - kRandomDigits;
  for (size_t i = random_at; i < random_at + kRandomDigits; ++i) {
    if (!((name[i] >= L'0' && name[i] <= L'9') || (name[i] >= L'a' && name[i] <= L'f'))) return false;
  }
  if (name[random_at - 1] != L'-') return false;
  size_t digits = random_at - 1;
  uint64_t number = 0;
  size_t count = 0;
  while (digits > 0 && name[digits - 1] >= L'0' && name[digits - 1] <= L'9') {
    --digits;
    ++count;
  }
  if (count == 0 || count > 10 || digits < 2 || name[digits - 1] != L'.') return false;
  for (size_t i = digits; i < random_at - 1; ++i) number = number * 10 + static_cast<uint64_t>(name[i] - L'0');
  if (number > 0xFFFFFFFFu) return false;
  pid = static_cast<DWORD>(number);
  return true;
}

bool ProcessRunning(DWORD pid) {
  const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  if (process == nullptr) return GetLastError() != ERROR_INVALID_PARAMETER;  // refused: it is there
  DWORD code = 0;
  const bool running = !GetExitCodeProcess(process, &code) || code == STILL_ACTIVE;
  CloseHandle(process);
  return running;
}

// Removes the temporaries of runs that were killed outright. The writer of a
// temporary that is still running keeps it: its process is there, and its
// handle shares no deletion.
void RemoveStaleTemporaries(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileExW((dir + L"*.tmp").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch,
                                       nullptr, 0);
  if (find == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  do {
    DWORD pid = 0;
    if (TemporaryWriter(entry.cFileName, pid) && pid != self && !ProcessRunning(pid))
      DeleteFileW((dir + entry.cFileName).c_str());
  } while (FindNextFileW(find, &entry));
  FindClose(find);
}

}  // namespace

// ---- The interface ----------------------------------------------------------

void DiskDeleter::operator()(Disk* disk) const {
  for (DriveDirectory& dir : disk->dirs) CloseIfOpen(dir.held);
  delete disk;
}

void FileDeleter::operator()(File* file) const {
  if (!file->temp_path.empty()) {
    AcquireSRWLockExclusive(&stop_lock);
    DiscardLocked(*file);
    ReleaseSRWLockExclusive(&stop_lock);
  }
  CloseIfOpen(file->handle);
  delete file;
}

DiskHandle NewDisk() {
  DiskHandle disk(new Disk);
  std::wstring start(MAX_PATH, L'\0');
  DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(start.size()), start.data());
  if (n >= start.size()) {
    start.resize(n);
    n = GetCurrentDirectoryW(static_cast<DWORD>(start.size()), start.data());
  }
  start.resize(n < start.size() ? n : 0);
  if (start.empty()) return disk;  // drive C where it stands
  const int letter = start.size() >= 2 && start[1] == L':' ? DriveIndex(static_cast<char>(start[0])) : -1;
  disk->drive = letter >= 0 ? letter : kNoLetter;
  disk->dirs[static_cast<size_t>(disk->drive)].path = Extended(start);
  return disk;
}

namespace {

// Takes an opened handle as the run's file when it is a regular file on a
// disk; anything else is closed again and gives `refusal`.
int Adopt(HANDLE handle, int refusal, FileHandle& file) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(handle) != FILE_TYPE_DISK || !GetFileInformationByHandle(handle, &info) ||
      IsDirectory(info.dwFileAttributes)) {
    CloseHandle(handle);
    return refusal;
  }
  file.reset(new File);
  file->handle = handle;
  return kOk;
}

}  // namespace

int Open(Disk& disk, std::string_view name, Access access, FileHandle& file) {
  if (name.empty()) return kFileNotFound;
  Name target;
  if (const int err = FormName(disk, name, target); err != kOk) return err;
  if (target.leaf == Leaf::kInvalid) return kFileNotFound;
  // A device is never opened at all: a port or the console could block the run.
  if (target.leaf == Leaf::kDevice) return kAccessDenied;
  DWORD attributes = 0;
  if (const int err = Attributes(target.path, attributes); err != kOk) return err;
  if (IsDirectory(attributes)) return kAccessDenied;
  if (access == Access::kReadWrite && IsReadOnly(attributes)) return kAccessDenied;
  const DWORD rights = access == Access::kRead ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
  const HANDLE handle = CreateFileW(target.path.c_str(), rights, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return DosError(GetLastError());
  return Adopt(handle, kAccessDenied, file);
}

int OpenInput(Disk& disk, std::string_view name, FileHandle& file) {
  // Windows has no owners to weigh: what is not a regular file that this
  // user may read is simply not there.
  if (name.empty()) return kFileNotFound;
  Name target;
  if (FormName(disk, name, target) != kOk || target.leaf != Leaf::kPlain) return kFileNotFound;
  DWORD attributes = 0;
  if (Attributes(target.path, attributes) == kOk && IsDirectory(attributes)) return kFileNotFound;
  const HANDLE handle = CreateFileW(target.path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const int err = DosError(GetLastError());
    return err == kAccessDenied || err == kTooManyOpenFiles ? err : kFileNotFound;
  }
  return Adopt(handle, kFileNotFound, file);
}

Standing Look(Disk& disk, std::string_view name) {
  Name target;
  if (name.empty() || FormName(disk, name, target) != kOk) return Standing::kNothing;
  if (target.leaf == Leaf::kDevice) return Standing::kOther;
  if (target.leaf != Leaf::kPlain) return Standing::kNothing;
  // The attributes are a link's own; opening it follows it.
  DWORD attributes = 0;
  if (Attributes(target.path, attributes) != kOk) return Standing::kNothing;
  if (IsDirectory(attributes)) return Standing::kOther;
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    const HANDLE handle = CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Standing::kLinkToNothing
                                                                            : Standing::kOther;
    }
    CloseHandle(handle);
  }
  return IsReadOnly(attributes) ? Standing::kReadOnlyFile : Standing::kFile;
}

namespace {
// The volume and file index of what a name stands for, or false.
bool Identity(Disk& disk, std::string_view name, BY_HANDLE_FILE_INFORMATION& info) {
  Name target;
  if (name.empty() || FormName(disk, name, target) != kOk || target.leaf != Leaf::kPlain) return false;
  const HANDLE handle = CreateFileW(target.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool known = GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  return known;
}
}  // namespace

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
  if (!ReadFile(file.handle, buffer, ask, &n, nullptr)) return GetLastError() == ERROR_HANDLE_EOF ? kOk : kReadFault;
  got = n;
  return kOk;
}

int Write(File& file, const char* data, size_t size) {
  while (size > 0) {
    DWORD n = 0;
    const DWORD ask = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (!WriteFile(file.handle, data, ask, &n, nullptr) || n == 0) return kWriteFault;
    data += n;
    size -= n;
  }
  return kOk;
}

int Close(FileHandle& file) {
  if (!file) return kOk;
  int result = kOk;
  if (file->temp_path.empty() && file->handle != INVALID_HANDLE_VALUE) {
    if (!CloseHandle(file->handle)) result = kWriteFault;
    file->handle = INVALID_HANDLE_VALUE;
  }
  file.reset();
  return result;
}

int Erase(Disk& disk, std::string_view name) {
  if (name.empty()) return kFileNotFound;
  Name target;
  if (const int err = FormName(disk, name, target); err != kOk) return err;
  if (target.leaf == Leaf::kInvalid) return kFileNotFound;
  if (target.leaf == Leaf::kDevice) return kAccessDenied;
  DWORD attributes = 0;
  if (const int err = Attributes(target.path, attributes); err != kOk) return err;
  if (IsDirectory(attributes) || IsReadOnly(attributes)) return kAccessDenied;
  if (!DeleteFileW(target.path.c_str())) return DosError(GetLastError());
  return kOk;
}

int SelectDrive(Disk& disk, char letter) {
  const int index = DriveIndex(letter);
  if (index < 0) return kPathNotFound;
  const wchar_t root[4] = {static_cast<wchar_t>(L'A' + index), L':', L'\\', L'\0'};
  const UINT type = GetDriveTypeW(root);
  if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return kPathNotFound;
  disk.drive = index;
  return kOk;
}

int ChangeDir(Disk& disk, std::string_view name) {
  if (name.empty()) return kPathNotFound;
  Name target;
  if (const int err = FormName(disk, name, target); err != kOk) return err;
  if (target.leaf == Leaf::kInvalid || target.leaf == Leaf::kDevice) return kPathNotFound;
  // Held open, but others may still rename it or the files in it.
  const HANDLE handle = CreateFileW(target.path.c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                                    kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_ACCESS_DENIED ? kAccessDenied : kPathNotFound;
  BY_HANDLE_FILE_INFORMATION info{};
  if (!GetFileInformationByHandle(handle, &info) || !IsDirectory(info.dwFileAttributes)) {
    CloseHandle(handle);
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
  Name target;
  if (const int err = FormName(disk, name, target); err != kOk) return err;
  if (target.leaf == Leaf::kNone || target.leaf == Leaf::kInvalid) return kPathNotFound;
  if (target.leaf == Leaf::kDevice) return kAccessDenied;
  DWORD attributes = 0;
  if (const int err = Attributes(target.path, attributes); err == kOk) {
    if (IsDirectory(attributes) || IsReadOnly(attributes)) return kAccessDenied;
    // Whatever keeps the old list from being written keeps it from being replaced.
    const HANDLE old = CreateFileW(target.path.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
    if (old == INVALID_HANDLE_VALUE) return DosError(GetLastError());
    CloseHandle(old);
  } else if (err != kFileNotFound) {
    return err;
  }

  const std::wstring dir = target.path.substr(0, target.leaf_at);
  const std::wstring leaf = target.path.substr(target.leaf_at);
  RemoveStaleTemporaries(dir);
  const std::wstring stem = dir + L"." + leaf + L"." + std::to_wstring(GetCurrentProcessId()) + L"-";

  AcquireSRWLockExclusive(&stop_lock);
  int result = kOk;
  for (int attempt = 0;; ++attempt) {
    const std::wstring temp = stem + Hex(RandomNumber()) + L".tmp";
    // No one else may erase it while it is being written: it shares no deletion.
    const HANDLE handle = CreateFileW(temp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) {
      file.reset(new File);
      file->handle = handle;
      file->temp_path = temp;
      file->final_path = target.path;
      replacements.push_back(file.get());
      break;
    }
    const DWORD error = GetLastError();
    if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt == 99) {
      result = DosError(error);
      if (result == kFileNotFound) result = kPathNotFound;
      break;
    }
  }
  ReleaseSRWLockExclusive(&stop_lock);
  return result;
}

int SealReplacement(FileHandle& handle) {
  File& file = *handle;
  AcquireSRWLockExclusive(&stop_lock);
  int result = kOk;
  if (!FlushFileBuffers(file.handle)) result = kWriteFault;
  if (!CloseHandle(file.handle) && result == kOk) result = kWriteFault;
  file.handle = INVALID_HANDLE_VALUE;
  if (result != kOk) DiscardLocked(file);
  ReleaseSRWLockExclusive(&stop_lock);
  if (result != kOk) handle.reset();
  return result;
}

int PlaceReplacement(FileHandle& handle) {
  File& file = *handle;
  AcquireSRWLockExclusive(&stop_lock);
  int result = kOk;
  DWORD attributes = 0;
  if (Attributes(file.final_path, attributes) == kOk && (IsReadOnly(attributes) || IsDirectory(attributes)))
    result = kAccessDenied;
  if (result == kOk &&
      !MoveFileExW(file.temp_path.c_str(), file.final_path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    result = DosError(error) == kWriteFault ? kWriteFault : kAccessDenied;
  }
  if (result == kOk) {
    file.temp_path.clear();
    Forget(&file);
  } else {
    DiscardLocked(file);
  }
  ReleaseSRWLockExclusive(&stop_lock);
  handle.reset();
  return result;
}

int ListDirectory(Disk& disk, std::vector<std::string>& names) {
  const std::wstring dir = CurrentDirectory(disk, disk.drive);
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileExW((dir + L"*").c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                       FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) return kOk;  // a drive's root may have no entry at all
    const int err = DosError(error);
    return err == kTooManyOpenFiles || err == kAccessDenied ? err : kPathNotFound;
  }
  int result = kOk;
  for (;;) {
    const std::wstring_view entry_name(entry.cFileName);
    if (entry_name != L"." && entry_name != L"..") names.push_back(Cp437(entry_name.data(), entry_name.size()));
    if (!FindNextFileW(find, &entry)) {
      if (GetLastError() != ERROR_NO_MORE_FILES) result = kReadFault;
      break;
    }
  }
  FindClose(find);
  return result;
}

void GuardSignals() {
  // A reader of standard output that has gone fails a write on Windows
  // anyway, and there is no file-size limit to catch.
  SetConsoleCtrlHandler(CleanUpOnStop, TRUE);
}

namespace win32 {

void GuardConsole(HANDLE console, WORD attribute) {
  AcquireSRWLockExclusive(&stop_lock);
  guarded_console = console;
  guarded_attribute = attribute;
  ReleaseSRWLockExclusive(&stop_lock);
}

void ReleaseConsole() {
  AcquireSRWLockExclusive(&stop_lock);
  guarded_console = INVALID_HANDLE_VALUE;
  ReleaseSRWLockExclusive(&stop_lock);
}

}  // namespace win32

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
  if (words == nullptr) return {argv + (argc > 0 ? 1 : 0), argv + argc};
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(Cp437(words[i], std::wcslen(words[i])));
  LocalFree(words);
  return args;
}

uint64_t FreeMemory() {
  MEMORYSTATUSEX status{};
  status.dwLength = sizeof status;
  return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

void WriteStdout(std::string_view text) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) return;
  while (!text.empty()) {
    DWORD n = 0;
    if (!WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &n, nullptr) || n == 0) return;
    text.remove_prefix(n);
  }
}

}  // namespace platform
