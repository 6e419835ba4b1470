/*
 * Gives a test a scratch directory that lives as long as its object, with whole-file reading and
 * writing and a few helpers for file states that are awkward to set up.
 */
#include "test_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "uploads-test-XXXXXX").string();
  // mkdtemp replaces the six X's in the string itself, so the pattern must be writable.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give write bits back so that read-only fixtures can go too.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // chmod follows links, so a link is left out lest its target outside the tree change mode.
    if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
  }
  std::filesystem::remove_all(path, ec);
}

std::string TempDir::operator/(std::string_view name) const { return path + "/" + std::string(name); }

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool PathExists(const std::string& path) {
  struct stat st {};
  // lstat looks at the link itself, so a dangling link still exists.
  return lstat(path.c_str(), &st) == 0;
}

void MakeReadOnly(const std::string& path) { chmod(path.c_str(), 0444); }

std::string FileThatFailsToRead() {
  const int fd = open("/proc/self/mem", O_RDONLY);
  char byte = 0;
  // Opening this file works, but a read at offset 0 asks for address 0, which is normally
  // unmapped; the probe confirms the failure before the path is handed out.
  const bool fails = fd >= 0 && read(fd, &byte, 1) < 0;
  if (fd >= 0) close(fd);
  return fails ? "/proc/self/mem" : "";
}
