// The two facts about the process that the portable rules stand on, one
// implementation per platform (posix_process.cc, win32_process.cc); the
// other primitives of the replacement rule are in replacement.h.
#pragma once

#include <cstdint>

namespace platform {

// This process's id.
uint64_t ProcessId();
// 64 bits that nobody can guess, where the system has them; differing ones otherwise.
uint64_t RandomWord();

}  // namespace platform
