// Whole runs in-process with one call of the Windows table failed at a time
// (see injection.h): the errors each call can give, and the rules of the
// calls that Windows alone has.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "injection.h"
#include "win_calls.h"

namespace {
// Set by the watch: the run's next allocation fails, as when memory runs out.
bool fail_next_allocation = false;
}  // namespace

// The allocations of this program, one failed on demand.
void* operator new(std::size_t size) {
  if (fail_next_allocation && !InWrapper()) {
    fail_next_allocation = false;
    throw std::bad_alloc();
  }
  if (void* block = HeapAlloc(GetProcessHeap(), 0, size > 0 ? size : 1)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}
void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace {

// The errors each call of the table can give in a run, besides an
// allocation failed after any call (kNoMemory); a call the table gains
// later fails with ERROR_ACCESS_DENIED unless it is named here.
const std::map<std::string_view, std::vector<int>> kErrors = {
    {"CreateFileW", {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
                     ERROR_TOO_MANY_OPEN_FILES, ERROR_DISK_FULL}},
    {"ReadFile", {ERROR_READ_FAULT, ERROR_LOCK_VIOLATION}},
    {"WriteFile", {ERROR_DISK_FULL, ERROR_HANDLE_DISK_FULL, ERROR_LOCK_VIOLATION}},
    {"CloseHandle", {ERROR_INVALID_HANDLE}},
    {"DeleteFileW", {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_FILE_NOT_FOUND}},
    {"MoveFileExW", {ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION, ERROR_DISK_FULL}},
    {"FlushFileBuffers", {ERROR_DISK_FULL, ERROR_WRITE_FAULT}},
    {"GetFileAttributesW", {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED}},
    // Not ERROR_FILE_NOT_FOUND: a directory but a drive's root always holds "." and "..".
    {"FindFirstFileExW", {ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_TOO_MANY_OPEN_FILES}},
    {"FindNextFileW", {ERROR_ACCESS_DENIED}},
    {"FindClose", {ERROR_INVALID_HANDLE}},
    {"GetFileInformationByHandle", {ERROR_ACCESS_DENIED}},
    {"GetFileType", {ERROR_INVALID_HANDLE}},
    {"GetFinalPathNameByHandleW", {ERROR_PATH_NOT_FOUND, ERROR_NOT_ENOUGH_MEMORY}},
    {"GetFullPathNameW", {ERROR_FILENAME_EXCED_RANGE}},
    {"GetCurrentDirectoryW", {ERROR_NOT_ENOUGH_MEMORY}},
    {"GetDriveTypeW", {ERROR_INVALID_DRIVE}},
    {"GlobalMemoryStatusEx", {ERROR_NOT_ENOUGH_MEMORY}},
    {"GetCurrentProcessId", {}},  // cannot fail, and neither can these
    {"QueryPerformanceCounter", {}},
    {"GetCommandLineW", {}},
    {"GetStdHandle", {}},
};

std::vector<int> ErrorsOf(std::string_view name) {
  const auto it = kErrors.find(name);
  std::vector<int> errors = it == kErrors.end() ? std::vector<int>{ERROR_ACCESS_DENIED} : it->second;
  // Memory that runs out after the call, wherever the stop lock is taken
  // around it: the run ends with 203, and no lock left taken hangs it.
  errors.push_back(kNoMemory);
  return errors;
}

std::string ErrorName(int error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return "ERROR_FILE_NOT_FOUND";
    case ERROR_PATH_NOT_FOUND: return "ERROR_PATH_NOT_FOUND";
    case ERROR_TOO_MANY_OPEN_FILES: return "ERROR_TOO_MANY_OPEN_FILES";
    case ERROR_ACCESS_DENIED: return "ERROR_ACCESS_DENIED";
    case ERROR_SHARING_VIOLATION: return "ERROR_SHARING_VIOLATION";
    case ERROR_LOCK_VIOLATION: return "ERROR_LOCK_VIOLATION";
    case ERROR_DISK_FULL: return "ERROR_DISK_FULL";
    case ERROR_HANDLE_DISK_FULL: return "ERROR_HANDLE_DISK_FULL";
    case kNoMemory: return "no memory";
    default: return std::to_string(error);
  }
}

// A full Windows name as the shared steps take it: an entry of the list
// directory by its name alone, the list directory as configured, a listing
// of it as ".", anything else with "/" between its parts.
std::string AsStepSees(std::string path, const Site& site) {
  if (path.rfind("\\\\?\\", 0) == 0) path.erase(0, 4);
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string lists = site.board.lists;
  std::replace(lists.begin(), lists.end(), '\\', '/');
  auto lower = [](std::string text) {
    for (char& c : text) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
    return text;
  };
  if (lower(path) == lower(lists) || lower(path) == lower(lists + "/")) return site.path;
  if (lower(path).rfind(lower(lists + "/"), 0) == 0) {
    const std::string entry = path.substr(lists.size() + 1);
    return entry.find('*') != std::string::npos ? "." : entry;
  }
  // A directory on the way to the list directory, by its name from where the run starts.
  std::string root = site.board.root.path;
  std::replace(root.begin(), root.end(), '\\', '/');
  std::string configured = site.path;
  std::replace(configured.begin(), configured.end(), '\\', '/');
  if (lower(path).rfind(lower(root + "/"), 0) == 0) {
    const std::string entry = path.substr(root.size() + 1);
    if (lower(configured).rfind(lower(entry + "/"), 0) == 0) return entry;
  }
  return path.find('/') == std::string::npos ? path + "/" : path;
}

Watched Watch(const Site& site, size_t fail_at, int error, const std::function<void()>& run) {
  Watched watched;
  DWORD handles_before = 0, handles_after = 0;
  GetProcessHandleCount(GetCurrentProcess(), &handles_before);
  {
    const WinInterposer watch([&](const Call& call) {
      watched.calls.push_back(Call{call.name, AsStepSees(call.path, site)});
      if (watched.calls.size() != fail_at) return 0;
      if (error != kNoMemory) return error;
      fail_next_allocation = true;
      return 0;
    });
    run();
    fail_next_allocation = false;  // no allocation came after the call
    for (const auto& [handle, name] : watch.open) watched.left_open += " " + name;
  }
  GetProcessHandleCount(GetCurrentProcess(), &handles_after);
  watched.all_closed = handles_after <= handles_before;
  return watched;
}

// The rules of Windows's own calls.
std::optional<std::set<End>> Allowed(Step step, std::string_view name, int) {
  // The list's flush fails before it takes its name.
  if (name == "FlushFileBuffers") return std::set{End::kStopped};
  // The drive of the list directory that cannot be made current: the
  // directory cannot be entered.
  if (name == "GetDriveTypeW") return std::set{End::kClean, End::kSettings};
  // A held directory whose path cannot be had now keeps the path it was entered by.
  if (name == "GetFinalPathNameByHandleW") return std::set{End::kClean};
  (void)step;
  return std::nullopt;
}

TEST(WinInjection, EveryCallOfAWholeRunFailsAsTheRulesSay) {
  InjectionPlatform windows;
  windows.watch = Watch;
  windows.errors_of = ErrorsOf;
  windows.error_name = ErrorName;
  windows.allowed = Allowed;
  windows.place_call = "MoveFileExW";
  windows.close_call = "CloseHandle";
  windows.close_error = ERROR_INVALID_HANDLE;
  windows.read_only_state = "file read-only: ";
  const InjectionCount count = CheckEveryFailure(windows);
  EXPECT_EQ(count.boards, 5u);
  EXPECT_GE(count.points, 100u);
}

}  // namespace
