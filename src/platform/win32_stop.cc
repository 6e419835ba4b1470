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

void LockStop() { AcquireSRWLockExclusive(&stop_lock); }

void UnlockStop() { ReleaseSRWLockExclusive(&stop_lock); }

void GuardReplacement(File* file) { replacements.push_back(file); }

void ReleaseReplacement(File* file) {
  for (size_t i = 0; i < replacements.size(); ++i) {
    if (replacements[i] == file) {
      replacements.erase(replacements.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

}  // namespace win32

void GuardSignals() {
  // A reader of standard output that has gone fails a write on Windows
  // anyway, and there is no file-size limit to catch.
  Sys().SetConsoleCtrlHandler(CleanUpOnStop, TRUE);
}

}  // namespace platform
