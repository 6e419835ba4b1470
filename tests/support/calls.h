// The platform layer's system calls, watched and failed on demand. Every
// entry of the table in posix_calls.h is wrapped, taken from its X-macro, so a
// call added to the table later is counted and can be failed too without a
// change here.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix_calls.h"

// One call through the table as the wrappers see it.
// The name a call on a file opened without a name (O_TMPFILE) is given.
inline constexpr std::string_view kUnnamedFile = "(unnamed file)";

struct Call {
  std::string_view name;  // the table entry: "openat", "read", ...
  // The name the call is given (the last one: where a rename goes), else the
  // name its descriptor or directory stream was opened by; empty if none.
  std::string path;
};

// Decides each call before it is made: 0 lets it through, an error number
// fails it with that errno. A failed call does nothing and returns -1 (a null
// pointer where it returns one), except close and closedir, which release
// their descriptor first and then report the failure, as Linux does.
using CallDecision = std::function<int(const Call&)>;

// Wraps every entry of the table while it lives; the entries as they were
// come back when it goes. One at a time.
struct Interposer {
  explicit Interposer(CallDecision decide);
  ~Interposer();
  Interposer(const Interposer&) = delete;
  Interposer& operator=(const Interposer&) = delete;

  CallDecision decide;
  platform::posix::Calls below;         // where the calls that pass go
  std::map<int, std::string> fds;       // open descriptors by the name they were opened with
  std::map<DIR*, std::string> streams;  // open directory streams likewise
};

// The names of the table's entries, in table order.
std::vector<std::string_view> CallNames();

// A decision that fails `count` reads of the file whose last name part is
// `name` with `error`, from its `first`-th read (counted from 1) on.
CallDecision FailReadsOf(std::string name, int error, int first = 1, int count = 1'000'000);
