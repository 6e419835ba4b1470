// How a failure of the system becomes a DOS error number. Each platform
// keeps one table of rows {system error, steps, DOS error} (posix_errors.cc,
// win32_errors.cc): one error means different things in different steps, and
// the special cases are rows there, not branches at the calls.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace platform {

// What the layer was doing when the system refused; bits, so that one row
// serves several steps.
enum Step : uint32_t {
  kLookUp = 1u << 0,       // looking at what a name stands for
  kOpen = 1u << 1,         // opening an existing file, or setting a new one's owner and mode
  kOpenInput = 1u << 2,    // opening a work file of the list directory
  kEntry = 1u << 3,        // an entry itself, not what it leads to: erasing, a link's own look
  kLinkTarget = 1u << 4,   // what a symbolic link leads to
  kEnter = 1u << 5,        // entering a directory
  kDirectory = 1u << 6,    // opening the directory a replacement goes into
  kCreate = 1u << 7,       // creating a replacement's temporary, or its writer's lock
  kOwner = 1u << 8,        // giving a new list to the directory's owner
  kName = 1u << 9,         // naming a finished unnamed file
  kFlush = 1u << 10,       // a file's data or a directory's entries to the disk
  kPlace = 1u << 11,       // a replacement into its final name
  kList = 1u << 12,        // starting to list a directory
  kListNext = 1u << 13,    // the next entry of a listing
  kRead = 1u << 14,        // reading a file
  kWrite = 1u << 15,       // writing a file
  kClose = 1u << 16,       // closing a file
  kStart = 1u << 17,       // starting a file's data on its way to the disk
};

// A DOS error of a table meaning the call is to be made again; the layer
// never gives it out.
inline constexpr DosError kAgain = static_cast<DosError>(0xFF);
// A row's system error that stands for every error: the row is the step's default.
inline constexpr unsigned long kAnyError = 0;

// One row of a platform's table.
struct ErrorRow {
  unsigned long system;  // errno or GetLastError(); kAnyError: any
  uint32_t steps;        // the steps the row holds for
  DosError dos;          // the DOS error, kOk (no failure) or kAgain
};

// The DOS error of the first row of `table` that holds for the step and the
// error; 5 where none does.
DosError ErrorIn(std::span<const ErrorRow> table, Step step, unsigned long system);
// The same through this platform's own table, kept as the last failure.
DosError ErrorOf(Step step, unsigned long system);

// A failure the layer gave out, as Reason tells it.
struct Failure {
  DosError dos = kOk;        // kOk: none since the last call that succeeded
  unsigned long system = 0;  // errno or GetLastError(); 0: the layer's own rule
  std::string_view rule;     // the words of the layer's rule that refused, where no call failed
};
// The last failure of this thread's calls of the layer. A call that
// succeeds leaves it as it was, so that a write failure that a writer
// reports later still has its words; the calls that take a name (seam.cc)
// start from none, so that a refusal by the layer's own rule never borrows
// the words of an earlier failure.
Failure& LastFailure();
// Keeps `system` as the last failure when `dos` is one (not kOk or kAgain);
// returns `dos`.
DosError Noted(DosError dos, unsigned long system);
// Keeps a refusal by the layer's own rule (a read-only file), in its words;
// returns `dos`.
DosError Refused(DosError dos, std::string_view rule);
// The system's own words for one of its errors, without a final stop; empty
// where it has none. One per platform (posix_errors.cc, win32_errors.cc).
std::string SystemText(unsigned long system);

}  // namespace platform
