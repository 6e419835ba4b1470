// The platform layer on POSIX: DOS names over a case-sensitive file system,
// the read-only attribute as a file with no write bit, the console on /dev/tty.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"

namespace platform {
namespace {

int Base(const Disk& disk) { return disk.cwd < 0 ? AT_FDCWD : static_cast<int>(disk.cwd); }

bool HasDrive(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

int OpenError(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kPathNotFound;
    case EMFILE:
    case ENFILE: return kTooManyOpenFiles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
    case EIO: return kWriteFault;
    default: return kAccessDenied;
  }
}

// A write bit for nobody is the DOS read-only attribute.
bool ReadOnlyAttribute(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// Looks for an entry of `dir` equal to `part` ignoring ASCII case; the first
// in byte order when there are several, so the choice never varies.
bool FindIgnoringCase(int base, const std::string& dir, std::string_view part, std::string& found) {
  const int fd = openat(base, dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return false;
  }
  bool any = false;
  while (const dirent* entry = readdir(d)) {
    const std::string_view entry_name(entry->d_name);
    if (SameIgnoringCase(entry_name, part) && (!any || entry_name < found)) {
      found = entry_name;
      any = true;
    }
  }
  closedir(d);
  return any;
}

std::string Join(const std::string& dir, std::string_view part) {
  if (dir.empty()) return std::string(part);
  if (dir.back() == '/') return dir + std::string(part);
  return dir + '/' + std::string(part);
}

// Turns a DOS name into a path from the disk's current directory: as it
// stands when that exists, else part by part, each part matched ignoring case
// where it is not there exactly. The last part may be missing (`exists`
// false, the part as formed); a missing directory on the way is error 3.
// `st` describes what the path names when it exists.
int Resolve(const Disk& disk, std::string_view name, std::string& path, bool& exists, struct stat& st) {
  if (HasDrive(name)) return kPathNotFound;
  const int base = Base(disk);
  exists = true;
  path.assign(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && fstatat(base, path.c_str(), &st, 0) == 0) return kOk;

  path.clear();
  if (!name.empty() && IsSeparator(name[0])) path = '/';
  size_t i = 0;
  while (i < name.size()) {
    while (i < name.size() && IsSeparator(name[i])) ++i;
    if (i == name.size()) break;
    size_t end = i;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view part = name.substr(i, end - i);
    size_t next = end;
    while (next < name.size() && IsSeparator(name[next])) ++next;
    const bool last = next == name.size();
    i = end;

    std::string candidate = Join(path, part);
    if (fstatat(base, candidate.c_str(), &st, 0) != 0) {
      if (errno != ENOENT) return errno == EACCES ? kAccessDenied : kPathNotFound;
      std::string found;
      if (FindIgnoringCase(base, path, part, found)) {
        candidate = Join(path, found);
        if (fstatat(base, candidate.c_str(), &st, 0) != 0) return last ? kFileNotFound : kPathNotFound;
      } else if (last) {
        path = std::move(candidate);
        exists = false;
        return kOk;
      } else {
        return kPathNotFound;
      }
    }
    if (!last && !S_ISDIR(st.st_mode)) return kPathNotFound;
    path = std::move(candidate);
  }
  if (path.empty()) exists = false;
  return kOk;
}

void CloseDescriptor(intptr_t& fd) {
  if (fd >= 0) close(static_cast<int>(fd));
  fd = -1;
}

}  // namespace

Disk::~Disk() { CloseDescriptor(cwd); }

File::~File() {
  if (!temp_name.empty()) {
    DiscardReplacement(*this);
  } else {
    CloseDescriptor(fd);
    CloseDescriptor(dir);
  }
}

int Open(Disk& disk, std::string_view name, Access access, File& file) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err;
  if (!exists) return kFileNotFound;
  // Only regular files are opened at all: a FIFO or a device must never block
  // the run or be disturbed by it. O_NONBLOCK covers a swap after the look-up.
  if (!S_ISREG(st.st_mode)) return kAccessDenied;
  if (access == Access::kReadWrite && ReadOnlyAttribute(st)) return kAccessDenied;
  const int flags = (access == Access::kRead ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = openat(Base(disk), path.c_str(), flags);
  if (fd < 0) return OpenError(errno);
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kAccessDenied;
  }
  CloseDescriptor(file.fd);
  file.fd = fd;
  return kOk;
}

int Read(File& file, char* buffer, size_t size, size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = read(static_cast<int>(file.fd), buffer, size);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return kOk;
    }
    if (errno != EINTR) return kReadFault;
  }
}

int Write(File& file, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(static_cast<int>(file.fd), data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return kWriteFault;
    }
    if (n == 0) return kWriteFault;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return kOk;
}

int Close(File& file) {
  if (!file.temp_name.empty()) {
    DiscardReplacement(file);
    return kOk;
  }
  int result = kOk;
  if (file.fd >= 0 && close(static_cast<int>(file.fd)) != 0 && errno != EINTR) result = kWriteFault;
  file.fd = -1;
  return result;
}

int Erase(Disk& disk, std::string_view name) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err;
  if (!exists) return kFileNotFound;
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ReadOnlyAttribute(st))) return kAccessDenied;
  if (unlinkat(Base(disk), path.c_str(), 0) != 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
  return kOk;
}

int SelectDrive(Disk&, char) { return kPathNotFound; }

int ChangeDir(Disk& disk, std::string_view name) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err;
  if (!exists) return kPathNotFound;
  const int fd = openat(Base(disk), path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES ? kAccessDenied : kPathNotFound;
  CloseDescriptor(disk.cwd);
  disk.cwd = fd;
  return kOk;
}

int CreateReplacement(Disk& disk, std::string_view name, File& file) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err;
  if (path.empty() || path.back() == '/') return kPathNotFound;
  if (exists) {
    if (!S_ISREG(st.st_mode) || ReadOnlyAttribute(st)) return kAccessDenied;
    if (faccessat(Base(disk), path.c_str(), W_OK, 0) != 0) return OpenError(errno);
  }
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  const int dir_fd = openat(Base(disk), dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd < 0) return errno == EACCES ? kAccessDenied : errno == EMFILE ? kTooManyOpenFiles : kPathNotFound;
  for (int attempt = 0;; ++attempt) {
    const std::string temp = "." + leaf + "." + std::to_string(getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const int fd = openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      Close(file);
      file.fd = fd;
      file.dir = dir_fd;
      file.temp_name = temp;
      file.final_name = leaf;
      return kOk;
    }
    if (errno != EEXIST || attempt == 99) {
      const int err = OpenError(errno);
      close(dir_fd);
      return err == kFileNotFound ? kPathNotFound : err;
    }
  }
}

int CommitReplacement(File& file) {
  int result = kOk;
  if (close(static_cast<int>(file.fd)) != 0 && errno != EINTR) result = kWriteFault;
  file.fd = -1;
  if (result == kOk && renameat(static_cast<int>(file.dir), file.temp_name.c_str(), static_cast<int>(file.dir),
                                file.final_name.c_str()) != 0) {
    result = errno == ENOSPC || errno == EIO ? kWriteFault : kAccessDenied;
  }
  if (result == kOk) {
    file.temp_name.clear();
    CloseDescriptor(file.dir);
  } else {
    DiscardReplacement(file);
  }
  return result;
}

void DiscardReplacement(File& file) {
  CloseDescriptor(file.fd);
  if (!file.temp_name.empty() && file.dir >= 0) unlinkat(static_cast<int>(file.dir), file.temp_name.c_str(), 0);
  file.temp_name.clear();
  CloseDescriptor(file.dir);
}

int ListDirectory(Disk& disk, std::string_view name, std::vector<std::string>& names) {
  std::string path;
  bool exists = false;
  if (name.empty() || name == ".") {
    path = ".";
  } else {
    struct stat st {};
    if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err;
    if (!exists) return kPathNotFound;
  }
  const int fd = openat(Base(disk), path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EMFILE ? kTooManyOpenFiles : kPathNotFound;
  DIR* d = fdopendir(fd);
  if (d == nullptr) {
    close(fd);
    return kPathNotFound;
  }
  while (const dirent* entry = readdir(d)) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name != "." && entry_name != "..") names.emplace_back(entry_name);
  }
  closedir(d);
  return kOk;
}

uint64_t FreeMemory() {
  if (FILE* f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    unsigned long long kb = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
    std::fclose(f);
    if (found) return static_cast<uint64_t>(kb) * 1024;
  }
  const long pages = sysconf(_SC_AVPHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  return pages > 0 && page_size > 0 ? static_cast<uint64_t>(pages) * static_cast<uint64_t>(page_size) : 0;
}

namespace {
void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}
}  // namespace

void WriteStdout(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

Terminal::~Terminal() { CloseDescriptor(fd); }

void OpenTerminal(Terminal& terminal) {
  // A run started in the background must not be stopped for drawing.
  signal(SIGTTOU, SIG_IGN);
  const int fd = open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd >= 0) terminal.fd = fd;
}

void Present(Terminal& terminal, Screen& screen) {
  if (terminal.fd < 0) {
    ForgetChanges(screen);
    return;
  }
  WriteAll(static_cast<int>(terminal.fd), RenderChanges(screen, terminal.state));
}

void FinishTerminal(Terminal& terminal, Screen& screen) {
  if (terminal.fd < 0) return;
  std::string out = RenderChanges(screen, terminal.state);
  out += RenderFinish(screen, terminal.state);
  WriteAll(static_cast<int>(terminal.fd), out);
}

}  // namespace platform
