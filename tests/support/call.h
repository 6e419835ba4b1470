// One call through a platform layer's table of system calls, as the
// wrappers of a test see it (calls.h on POSIX, win_calls.h on Windows).
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct Call {
  std::string_view name;  // the table entry: "openat", "CreateFileW", ...
  // The name the call is given (the last one: where a rename goes), else the
  // name its descriptor, handle or directory stream was opened by; empty if none.
  std::string path;
};

// Decides each call before it is made: 0 lets it through, an error number
// fails it with that error. A failed call does nothing and returns what the
// system returns on a failure, except the calls that close, which release
// their descriptor or handle first and then report the failure, as Linux does.
using CallDecision = std::function<int(const Call&)>;
