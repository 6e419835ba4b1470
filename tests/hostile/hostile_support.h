// What the hostile runs share: a board with a list long enough to be caught
// while it is written, a second board file on the same list directory, and
// the signal sent at that moment.
#pragma once

#include <string>
#include <string_view>

#include "fault_support.h"

// Uploads in the long list: long enough that a run is still writing it
// when the test looks, on any machine.
inline constexpr int kLongListUploads = 2'000'000;

// FILES.<n> of kLongListUploads lines, made once per test process.
const std::string& LongFilesList();

// The list file of a Board's usual settings for FILES lines "C:\UP\Fnnnnn.ZIP"
// numbered 1 to `count` and a total already in its 10-column form.
std::string ExpectedList(int count, std::string_view size_text);

// A second configuration file next to the board's, for the same list
// directory, whose board file gives another highest conference.
std::string SecondConfig(const Board& board, int high_conference);

// Waits until the run writes its list in `lists`, then sends it `signal`.
// False when the run ended before it could be caught.
bool SignalWhileWriting(const RunningProcess& run, const std::string& lists, int signal);

// A process id that no process has now: a child's, reaped.
pid_t DeadProcessId();

// A small file system of its own mounted on a directory (root only), for a
// disk that fills up; unmounted when the test ends.
struct SmallFileSystem {
  std::string dir;       // where it is mounted
  bool mounted = false;  // false when it could not be mounted (errno says why)
  // Mounts a tmpfs of `size` bytes ("64k") on `where`.
  explicit SmallFileSystem(const std::string& where, const std::string& size = "64k");
  ~SmallFileSystem();
};

// True in an AddressSanitizer build, whose shadow memory needs far more than
// any address-space limit of a run.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif
