// The states of entries and trees, for tests on every platform; what one
// entry's state says (EntryState) is each platform's own.
#include <algorithm>
#include <filesystem>

#include "test_support.h"

std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> TreeSnapshot(const std::string& root) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    tree[it->path().lexically_relative(root).string()] = EntryState(it->path().string());
  return tree;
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
