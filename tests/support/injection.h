// Whole runs in-process with one system call failed at a time, on any
// platform. A clean run of a board counts its calls through the platform
// layer's table; then each call in turn fails with each error it can really
// give, and the run must end as the rules for that file's step say: a guarded
// step with its run-time error, a step that is no error by the rules going on
// as they say. Every run leaves the board's inputs alone, nothing open, no
// temporary file, and of UPLOADS.<n> the old one, none, or a whole list. The
// platform's test gives the table's wrappers and the errors of each call,
// and may give kNoMemory among them: then the call goes through, and the
// first allocation of the run after it fails.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "board.h"
#include "call.h"
#include "util/ending.h"

// One board, laid out afresh for every run.
struct Site {
  Board board{12};
  std::vector<std::string> args;  // the command line
  std::string start;              // where the run starts
  std::string path;               // the list directory as configured
  long high = 12;                 // the highest conference
  std::string conference = "3";
};

// The step a call belongs to, by the file it concerns.
enum class Step {
  kConfig,         // the configuration file
  kListDirectory,  // entering the list directory, and letting it go
  kBoardFile,      // PCBOARD.DAT
  kFiles,          // FILES.<n>
  kSizes,          // SIZE.<n>
  kOldList,        // an old list of another conference
  kTheList,        // UPLOADS.<n> by its name: the sweep, the look-up before writing
  kTemporary,      // the new list under its temporary name, and its placing
  kLock,           // the lock file that the run holds while it has temporaries
  kOther,          // the list directory's listing, the memory figure, ...
};

// The ways a run may end.
enum class End {
  kClean,         // as the clean run, to the byte
  kStopped,       // a run-time error; nothing written, at most old lists swept
  kSettings,      // exit code 1 or 2 from the settings stages; nothing touched
  kFilesAbsent,   // FILES.<n> counted as absent: the empty-day list
  kSizesEmpty,    // SIZE.<n> counted as empty: the list with a total of 0
  kOldListKept,   // an old list counted as absent stays; the run goes on
  kUnflushed,     // error 101 for a directory not flushed, the whole new list in place
  kOutOfMemory,   // 203 at the heap; at most old lists swept, or the whole new list in place
};

// An error of no call: the call goes through, and the first allocation of
// the run after it fails.
inline constexpr int kNoMemory = -1;

// What the watch of one run saw.
struct Watched {
  std::vector<Call> calls;  // every call made through the table
  std::string left_open;    // what the run opened through the table and never closed
  bool all_closed = true;   // the process holds as many descriptors or handles as before
};

// What a platform's test gives the shared check.
struct InjectionPlatform {
  // Runs `run` with the table wrapped: call `fail_at` (from 1; 0: none) fails
  // with `error`, or with kNoMemory the allocation after it.
  std::function<Watched(const Site& site, size_t fail_at, int error, const std::function<void()>& run)> watch;
  // The errors a call of the table can give in a run.
  std::function<std::vector<int>(std::string_view call)> errors_of;
  // An error's name for the messages.
  std::function<std::string(int error)> error_name;
  // The platform's own rules for a call and error, where they differ from the step's.
  std::function<std::optional<std::set<End>>(Step step, std::string_view call, int error)> allowed;
  std::string_view place_call;  // the call that puts the list in place
  std::string_view close_call;  // the call that closes a file
  int close_error = 0;          // an error of close_call that fails it
  std::string read_only_state;  // the state of the read-only UPLOADS.<n> of yesterday
  std::string example_dir;      // the example board, copied; empty: none
};

// What the check covered.
struct InjectionCount {
  size_t boards = 0, points = 0, cases = 0;
};

// Fails every call of a clean run of each board in turn and checks each run;
// prints "injection: N boards, M failure points, K cases".
InjectionCount CheckEveryFailure(const InjectionPlatform& platform);
