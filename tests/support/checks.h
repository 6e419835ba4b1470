// Checks shared by the in-process tests on POSIX: the screen model's cells
// and cursor (screen_checks.h), a watchdog against blocking calls, and runs
// as an unprivileged user.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_checks.h"
#include "test_support.h"

// The user nobody, for what root may do but a sysop's account may not.
inline constexpr uid_t kNobody = 65534;

// Kills the test process, rather than letting it hang, if a call blocks.
struct Watchdog {
  Watchdog();
  ~Watchdog();
};

// Runs `body` in a child process as the user nobody; the child's exit code is
// the result (-1 when it did not exit normally, 98 when it could not switch).
int AsNobody(const std::function<int()>& body);


// The process's current directory for one test; a run starts from it.
struct CwdGuard {
  std::filesystem::path saved = std::filesystem::current_path();
  explicit CwdGuard(const std::string& dir) { std::filesystem::current_path(dir); }
  ~CwdGuard() { std::filesystem::current_path(saved); }
};
