// The process on Windows: its id, randomness, its arguments,
// free memory and standard output.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <random>

#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/process.h"
#include "platform/win32_calls.h"
#include "platform/win32_names.h"

namespace platform {

using win32::Sys;

uint64_t ProcessId() { return Sys().GetCurrentProcessId(); }

uint64_t RandomWord() {
  try {
    std::random_device device;
    // Each draw gives 32 bits: the first fills the upper half, the second the lower.
    return (static_cast<uint64_t>(device()) << 32) ^ device();
  } catch (...) {
    // random_device throws when it has no source; the counter and the process id then make up the
    // word. The unsigned product simply wraps.
    LARGE_INTEGER now{};
    Sys().QueryPerformanceCounter(&now);
    return static_cast<uint64_t>(now.QuadPart) * 0x9E3779B97F4A7C15ull ^ Sys().GetCurrentProcessId();
  }
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  // CommandLineToArgvW only splits the text it is given.
  wchar_t** words = CommandLineToArgvW(Sys().GetCommandLineW(), &count);
  // The fallback hands on the runtime's own bytes without the program name; the test keeps the
  // range empty when argc is 0.
  if (words == nullptr) return {argv + (argc > 0 ? 1 : 0), argv + argc};
  std::vector<std::string> args;
  for (int i = 1; i < count; ++i) args.push_back(win32::Cp437(words[i], std::wcslen(words[i])));
  // The words and their text share one block, so it is freed only after the last has been
  // converted.
  LocalFree(words);
  return args;
}

uint64_t FreeMemory() {
  MEMORYSTATUSEX status{};
  // The call fails unless the size is set beforehand.
  status.dwLength = sizeof status;
  return Sys().GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

bool WriteStdout(std::string_view text) {
  const HANDLE out = Sys().GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == nullptr || out == INVALID_HANDLE_VALUE) {
    (void)Noted(kWriteFault, ERROR_INVALID_HANDLE);  // no standard output at all
    return false;
  }
  while (!text.empty()) {
    DWORD n = 0;
    const BOOL written = Sys().WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
    // A write may take only part of the text, and the loop sends the rest. One that succeeds with
    // nothing written counts as a failure, or the loop would never end.
    if (!written || n == 0) {
      (void)Noted(kWriteFault, written ? 0 : GetLastError());
      return false;
    }
    text.remove_prefix(n);
  }
  return true;
}

}  // namespace platform
