// Snapshots of named entries, for tests on every platform; what one entry's
// state says (EntryState) is each platform's own.
#include "test_support.h"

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
