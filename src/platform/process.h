// The few facts about processes that the portable rules stand on, one
// implementation per platform (posix_process.cc, win32_process.cc).
#pragma once

#include <cstdint>

namespace platform {

// This process's id.
uint64_t ProcessId();
// 64 bits that nobody can guess, where the system has them; differing ones otherwise.
uint64_t RandomWord();
// True only when the system says no process of that id is running now.
bool ProcessGone(uint64_t pid);

}  // namespace platform
