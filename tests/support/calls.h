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

#include "call.h"
#include "platform/posix_calls.h"

// The name a call on a file opened without a name (O_TMPFILE) is given.
inline constexpr std::string_view kUnnamedFile = "(unnamed file)";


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
