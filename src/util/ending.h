// How a run ends early. Every stage returns an Outcome; the end travels back
// to main as a value, from any depth.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

struct Ending {
  int exit_code = 0;
  bool runtime_error = false;  // the run-time error line goes to standard output
  uint32_t location = 0;       // the code location that line names, XXXX:XXXX
};

// The heap's error number: memory ran out.
inline constexpr int kHeapOverflow = 203;

// Empty while the run goes on.
using Outcome = std::optional<Ending>;

// An end the run chose, with its exit code.
inline Ending ExitWith(int exit_code) { return Ending{exit_code, false, 0}; }
// A failed guarded step: its error number is the exit code.
inline Ending RuntimeError(platform::DosError error, uint32_t location) {
  return Ending{platform::Number(error), true, location};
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
inline Ending HeapOverflow() { return Ending{kHeapOverflow, true, site::kHeap}; }
