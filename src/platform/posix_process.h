// What the POSIX layer's halves share of the process: writing to a
// descriptor and reading the small files of /proc.
#pragma once

#include <string>
#include <string_view>

namespace platform::posix {

// Writes all of `text`, again where interrupted; gives up on a failure and
// returns false, errno telling why (0 for a write that took nothing).
bool WriteAll(int fd, std::string_view text);
// A small file of /proc (Linux only), whole; empty when it cannot be read.
std::string ReadProcFile(const char* path);

}  // namespace platform::posix
