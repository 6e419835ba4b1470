// The helpers of tests/support that the portable unit tests use, for Windows:
// the POSIX ones make directories with mkdtemp and read-only files with chmod,
// and checks.cc forks. The screen checks come from screen_checks.cc.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "checks.h"
#include "test_support.h"

TempDir::TempDir() {
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path dir = base / ("uploads-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(dir)) {
      path = dir.string();
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

TempDir::~TempDir() {
  std::error_code ec;
  // The read-only attribute off first, so that read-only fixtures can go too.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove_all(path, ec);
}

std::string TempDir::operator/(std::string_view name) const { return path + "\\" + std::string(name); }

bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found && !ec;
}

void MakeReadOnly(const std::string& path) { SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY); }

// Windows has no file that opens and then fails its first read.
std::string FileThatFailsToRead() { return ""; }

// The read-only attribute stands for the mode bits of POSIX.
std::string EntryState(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return "absent";
  const std::string mode = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? " read-only" : "";
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    std::string state = "directory" + mode + ":";
    for (const std::string& name : DirectoryNames(path)) state += " " + name;
    return state;
  }
  return "file" + mode + ": " + ReadFile(path);
}
