// How a run ends early. Every stage returns an Outcome; the end travels back
// to main as a value, from any depth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

// What failed and where, for the lines a sysop reads in a log: the step's
// DOS error, the file or directory it was working on, and the system's words.
struct Cause {
  platform::DosError error = platform::kOk;  // kOk: no step of the system failed
  std::string name;                          // as the run named it, CP437
  std::string reason;                        // UTF-8
};

struct Ending {
  int exit_code = 0;
  bool runtime_error = false;  // the run-time error line goes to standard output
  uint32_t location = 0;       // the code location that line names, XXXX:XXXX
  Cause cause;                 // empty where nothing of the system failed
};

// The heap's error number: memory ran out.
inline constexpr int kHeapOverflow = 203;

// Empty while the run goes on.
using Outcome = std::optional<Ending>;

// The cause of a step on `name` that just failed with `error`, in the
// system's own words for that failure. Asked at once: the next failure of
// the layer has words of its own.
inline Cause Failed(platform::DosError error, std::string_view name) {
  return Cause{error, std::string(name), platform::Reason(error)};
}

// An end the run chose, with its exit code.
inline Ending ExitWith(int exit_code) { return Ending{exit_code, false, 0, {}}; }
// An end the run chose after a step of the system failed (a directory that
// cannot be entered): the exit code is the run's, the cause the step's.
inline Ending ExitWith(int exit_code, Cause cause) { return Ending{exit_code, false, 0, std::move(cause)}; }
// A guarded step on `name` failed: its error number is the exit code.
inline Ending RuntimeError(platform::DosError error, uint32_t location, std::string_view name) {
  return Ending{platform::Number(error), true, location, Failed(error, name)};
}
// A guarded step on `name` failed for a reason known already: one the
// failing call left in a reader or writer, or the run's own refusal.
inline Ending RuntimeError(platform::DosError error, uint32_t location, std::string_view name, std::string_view reason) {
  return Ending{platform::Number(error), true, location, Cause{error, std::string(name), std::string(reason)}};
}
// The end of a step in the current directory, which the step could not name:
// `directory` named where the cause names nothing.
inline Ending InDirectory(Ending end, std::string_view directory) {
  if (end.cause.error != platform::kOk && end.cause.name.empty()) end.cause.name = directory;
  return end;
}

// Code locations of the guarded steps, segment:offset by stage.
namespace site {
inline constexpr uint32_t kConfigOpen = 0x0002'0041;
inline constexpr uint32_t kConfigRead = 0x0002'0087;
inline constexpr uint32_t kConfigClose = 0x0002'00C2;
inline constexpr uint32_t kSweepList = 0x0001'0113;
inline constexpr uint32_t kSweepErase = 0x0001'017A;
inline constexpr uint32_t kListCreate = 0x0003'0035;
inline constexpr uint32_t kListWrite = 0x0003'0102;
inline constexpr uint32_t kListClose = 0x0003'01F4;
inline constexpr uint32_t kFilesOpen = 0x0003'0240;
inline constexpr uint32_t kFilesRead = 0x0003'0262;
inline constexpr uint32_t kSizesOpen = 0x0003'02A8;
inline constexpr uint32_t kSizesRead = 0x0003'02CA;
inline constexpr uint32_t kHeap = 0x0004'0F1E;  // the heap manager, wherever memory ran out
}  // namespace site

// Memory ran out: the heap's error, at the heap manager.
inline Ending HeapOverflow() { return Ending{kHeapOverflow, true, site::kHeap, {}}; }
