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
    if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(98);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Snapshot TakeSnapshot(const std::vector<std::string>& paths) {
  Snapshot snapshot{paths, {}};
  for (const std::string& path : paths) snapshot.states.push_back(EntryState(path));
  return snapshot;
}

testing::AssertionResult Unchanged(const Snapshot& before) {
  for (size_t i = 0; i < before.paths.size(); ++i) {
    const std::string now = EntryState(before.paths[i]);
    if (now != before.states[i]) {
      // Only the heads: an input may be megabytes long.
      return testing::AssertionFailure() << before.paths[i] << " changed: was "
                                         << testing::PrintToString(before.states[i].substr(0, 120)) << " ("
                                         << before.states[i].size() << " bytes), now "
                                         << testing::PrintToString(now.substr(0, 120)) << " (" << now.size()
                                         << " bytes)";
    }
  }
  return testing::AssertionSuccess();
}
