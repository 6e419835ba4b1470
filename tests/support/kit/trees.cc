// The names and states of a directory's entries, on every platform; what one
// entry's state says (EntryState) is each platform's own.
#include <algorithm>
#include <filesystem>

#include "kit/files.h"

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
