// The stops of a run on Windows: Ctrl+C, Ctrl+Break and the closing of the
// console window erase the unfinished lists and restore the console, then
// the system's own handler ends the process.
#include "platform/win32_stop.h"

#include <cstddef>
#include <vector>

#include "platform/platform.h"
#include "platform/win32_calls.h"
#include "platform/win32_records.h"

namespace platform {

namespace {

using win32::Sys;

// The replacements being written, and the console being drawn on. The
// handler runs on a thread of the system's own, so both are locked.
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
        Sys().SetFileInformationByHandle(file->handle, FileDispositionInfo, &gone, sizeof gone))
      continue;  // goes when the process's handles close
    if (file->handle != INVALID_HANDLE_VALUE) Sys().CloseHandle(file->handle);
    file->handle = INVALID_HANDLE_VALUE;
    Sys().DeleteFileW(file->temp_path.c_str());
  }
  if (guarded_console != INVALID_HANDLE_VALUE) {
    Sys().SetConsoleTextAttribute(guarded_console, guarded_attribute);
    DWORD done = 0;
    Sys().WriteConsoleW(guarded_console, L"\r\n", 2, &done, nullptr);
  }
  // The lock stays taken: the process ends now, by the system's own handler,
  // and no list may be put in place before.
  return FALSE;
}

}  // namespace

namespace win32 {

void GuardConsole(HANDLE console, WORD attribute) {
  const StopsHeld held;
  guarded_console = console;
  guarded_attribute = attribute;
}

void ReleaseConsole() {
  const StopsHeld held;
  guarded_console = INVALID_HANDLE_VALUE;
}

void PrepareGuard() {
  if (replacements.size() < replacements.capacity()) return;
  // The larger list is made before the lock, and the old one goes after it.
  std::vector<File*> grown;
  grown.reserve(replacements.capacity() * 2 + 4);
  const StopsHeld held;
  grown.assign(replacements.begin(), replacements.end());
  replacements.swap(grown);
}

void GuardReplacement(File* file) {
  // Never grows here: PrepareGuard made the room.
  if (replacements.size() < replacements.capacity()) replacements.push_back(file);
}

void ReleaseReplacement(File* file) {
  for (size_t i = 0; i < replacements.size(); ++i) {
    if (replacements[i] == file) {
      replacements.erase(replacements.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

}  // namespace win32

StopsHeld::StopsHeld() {
  AcquireSRWLockExclusive(&stop_lock);
  held_ = 1;
}

StopsHeld::~StopsHeld() {
  if (held_ != 0) ReleaseSRWLockExclusive(&stop_lock);
}

void GuardSignals() {
  // A reader of standard output that has gone fails a write on Windows
  // anyway, and there is no file-size limit to catch.
  GuardStops();
}

void GuardStops() { Sys().SetConsoleCtrlHandler(CleanUpOnStop, TRUE); }

}  // namespace platform
