/*
 * Limits a test to 20 seconds with alarm, and runs a body without privileges in a forked child.
 */
#include "checks.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "test_support.h"

Watchdog::Watchdog() { alarm(20); }
Watchdog::~Watchdog() { alarm(0); }

int AsNobody(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    // setuid comes last, since it takes away the right to change the groups.
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(98);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
