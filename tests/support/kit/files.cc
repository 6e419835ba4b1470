/*
 * Sets up real files and limits for tests and describes what stands on disk. TempDir and
 * FileSizeLimit change the system in their constructors and undo it in their destructors, so an
 * object's scope bounds its effect. EntryState turns one path into text that two snapshots can
 * compare.
 */
#include "files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "uploads-test-XXXXXX").string();
  // mkdtemp writes the chosen name over the six X's, so it needs the string's own buffer.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path = pattern;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Give write bits back so that read-only fixtures can go too.
  for (auto it = std::filesystem::recursive_directory_iterator(path, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // chmod follows links, and a link's target may lie outside this directory. The mode is set
    // before increment enters a directory.
    if (!it->is_symlink()) chmod(it->path().c_str(), 0755);
  }
  std::filesystem::remove_all(path, ec);
}

std::string TempDir::operator/(std::string_view name) const { return path + "/" + std::string(name); }

bool PathExists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

void MakeReadOnly(const std::string& path) { chmod(path.c_str(), 0444); }

std::string FindOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty PATH element means the current directory: ":/bin" tries "./tmux", then "/bin/tmux".
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + std::string(program);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string FileThatFailsToRead() {
  const int fd = open("/proc/self/mem", O_RDONLY);
  char byte = 0;
  const bool fails = fd >= 0 && read(fd, &byte, 1) < 0;
  if (fd >= 0) close(fd);
  return fails ? "/proc/self/mem" : "";
}


std::string EntryState(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "absent";
  // The mode prints in decimal: 0444 shows as 292.
  const std::string mode = " mode " + std::to_string(st.st_mode & 07777);
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    return "link to " + std::filesystem::read_symlink(path, ec).string();
  }
  if (S_ISDIR(st.st_mode)) {
    std::string state = "directory" + mode + ":";
    for (const std::string& name : DirectoryNames(path)) state += " " + name;
    return state;
  }
  // Never opened: reading a FIFO could block.
  if (S_ISFIFO(st.st_mode)) return "fifo" + mode;
  if (!S_ISREG(st.st_mode)) return "special" + mode;
  return "file" + mode + ": " + ReadFile(path);
}


FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &old);
  old_handler = signal(SIGXFSZ, SIG_IGN);
  rlimit limit = old;
  // Only the soft limit moves; an unprivileged process could not raise a lowered hard limit again.
  limit.rlim_cur = std::min(bytes, old.rlim_max);
  setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  // The limit goes back first, while SIGXFSZ is still ignored.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
}
