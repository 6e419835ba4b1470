// The Windows layer's system calls, watched and failed on demand, as
// tests/support/calls.h does on POSIX. Every entry of the table in
// win32_calls.h is wrapped, taken from its X-macro.
#pragma once

#include <windows.h>

#include <map>
#include <string>

#include "call.h"
#include "platform/win32_calls.h"

// Wraps every entry of the table while it lives; the entries as they were
// come back when it goes. One at a time. A failed call sets the error
// (SetLastError) and returns what the table says the call returns on a
// failure; CloseHandle and FindClose let the handle go first.
struct WinInterposer {
  explicit WinInterposer(CallDecision decide);
  ~WinInterposer();
  WinInterposer(const WinInterposer&) = delete;
  WinInterposer& operator=(const WinInterposer&) = delete;

  CallDecision decide;
  platform::win32::Calls below;        // where the calls that pass go
  std::map<HANDLE, std::string> open;  // handles open through the table, by the name they were opened with
};

// True while a wrapper of the table runs: what it allocates is the test's
// own bookkeeping, never the run's.
bool InWrapper();
