// The platform layer on POSIX. DOS names become paths by turning "\" into
// "/"; their bytes pass unchanged, since the file system's names are bytes
// too. A case-sensitive file system gets the DOS look-up part by part
// ignoring ASCII case. There are no drives. The read-only attribute is a file
// with no write bit for anybody. Every system call goes through the table of
// posix_calls.h.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix_calls.h"

namespace platform {

struct Disk {
  int dir = AT_FDCWD;  // the directory held open by the last ChangeDir
};

struct File {
  int fd = -1;
  int dir = -1;            // replacement: the directory it lives in
  std::string temp_name;   // replacement: its name there until committed
  std::string final_name;  // replacement: the name it takes when committed
};

namespace posix {

namespace {
const Calls kSystemCalls = {
    [](int dir, const char* path, int flags, mode_t mode) { return ::openat(dir, path, flags, mode); },
    ::close,
    ::read,
    ::write,
    ::fstat,
    ::fstatat,
    ::faccessat,
    ::unlinkat,
    ::renameat,
    ::fdopendir,
    ::readdir,
    ::closedir,
    ::getpid,
    ::sigaction,
};
Calls active_calls = kSystemCalls;
}  // namespace

Calls& ActiveCalls() { return active_calls; }
const Calls& SystemCalls() { return kSystemCalls; }

}  // namespace posix

namespace {

const posix::Calls& Sys() { return posix::active_calls; }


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
  const int fd = Sys().openat(base, dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  DIR* d = Sys().fdopendir(fd);
  if (d == nullptr) {
    Sys().close(fd);
    return false;
  }
  bool any = false;
  while (const dirent* entry = Sys().readdir(d)) {
    const std::string_view entry_name(entry->d_name);
    if (SameIgnoringCase(entry_name, part) && (!any || entry_name < found)) {
      found = entry_name;
      any = true;
    }
  }
  Sys().closedir(d);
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
  const int base = disk.dir;
  exists = true;
  path.assign(name);
  std::replace(path.begin(), path.end(), '\\', '/');
  if (!path.empty() && Sys().fstatat(base, path.c_str(), &st, 0) == 0) return kOk;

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
    if (Sys().fstatat(base, candidate.c_str(), &st, 0) != 0) {
      if (errno != ENOENT) return errno == EACCES ? kAccessDenied : kPathNotFound;
      std::string found;
      if (FindIgnoringCase(base, path, part, found)) {
        candidate = Join(path, found);
        if (Sys().fstatat(base, candidate.c_str(), &st, 0) != 0) return last ? kFileNotFound : kPathNotFound;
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

void CloseDescriptor(int& fd) {
  if (fd >= 0) Sys().close(fd);
  fd = -1;
}

// Closes the replacement's file and removes it from its directory.
void Discard(File& file) {
  CloseDescriptor(file.fd);
  if (!file.temp_name.empty() && file.dir >= 0) Sys().unlinkat(file.dir, file.temp_name.c_str(), 0);
  file.temp_name.clear();
  CloseDescriptor(file.dir);
}

}  // namespace

void DiskDeleter::operator()(Disk* disk) const {
  if (disk->dir >= 0) Sys().close(disk->dir);
  delete disk;
}

void FileDeleter::operator()(File* file) const {
  if (!file->temp_name.empty()) {
    Discard(*file);
  } else {
    CloseDescriptor(file->fd);
    CloseDescriptor(file->dir);
  }
  delete file;
}

DiskHandle NewDisk() { return DiskHandle(new Disk); }

int Open(Disk& disk, std::string_view name, Access access, FileHandle& file) {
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
  const int fd = Sys().openat(disk.dir, path.c_str(), flags, 0);
  if (fd < 0) return OpenError(errno);
  if (Sys().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Sys().close(fd);
    return kAccessDenied;
  }
  file.reset(new File);
  file->fd = fd;
  return kOk;
}

int Read(File& file, char* buffer, size_t size, size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = Sys().read(file.fd, buffer, size);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return kOk;
    }
    if (errno != EINTR) return kReadFault;
  }
}

int Write(File& file, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = Sys().write(file.fd, data, size);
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

int Close(FileHandle& file) {
  if (!file) return kOk;
  int result = kOk;
  if (file->temp_name.empty() && file->fd >= 0 && Sys().close(file->fd) != 0 && errno != EINTR) result = kWriteFault;
  if (file->temp_name.empty()) file->fd = -1;
  file.reset();
  return result;
}

int Erase(Disk& disk, std::string_view name) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err;
  if (!exists) return kFileNotFound;
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && ReadOnlyAttribute(st))) return kAccessDenied;
  if (Sys().unlinkat(disk.dir, path.c_str(), 0) != 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
  return kOk;
}

int SelectDrive(Disk&, char) { return kPathNotFound; }

int ChangeDir(Disk& disk, std::string_view name) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err;
  if (!exists) return kPathNotFound;
  const int fd = Sys().openat(disk.dir, path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno == EACCES ? kAccessDenied : kPathNotFound;
  if (disk.dir >= 0) Sys().close(disk.dir);
  disk.dir = fd;
  return kOk;
}

int CreateReplacement(Disk& disk, std::string_view name, FileHandle& file) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err;
  if (path.empty() || path.back() == '/') return kPathNotFound;
  if (exists) {
    if (!S_ISREG(st.st_mode) || ReadOnlyAttribute(st)) return kAccessDenied;
    if (Sys().faccessat(disk.dir, path.c_str(), W_OK, 0) != 0) return OpenError(errno);
  }
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  const int dir_fd = Sys().openat(disk.dir, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir_fd < 0) return errno == EACCES ? kAccessDenied : errno == EMFILE ? kTooManyOpenFiles : kPathNotFound;
  for (int attempt = 0;; ++attempt) {
    const std::string temp = "." + leaf + "." + std::to_string(Sys().getpid()) + "-" + std::to_string(attempt) + ".tmp";
    const int fd = Sys().openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      file.reset(new File);
      file->fd = fd;
      file->dir = dir_fd;
      file->temp_name = temp;
      file->final_name = leaf;
      return kOk;
    }
    if (errno != EEXIST || attempt == 99) {
      const int err = OpenError(errno);
      Sys().close(dir_fd);
      return err == kFileNotFound ? kPathNotFound : err;
    }
  }
}

int CommitReplacement(FileHandle& handle) {
  File& file = *handle;
  int result = kOk;
  if (Sys().close(file.fd) != 0 && errno != EINTR) result = kWriteFault;
  file.fd = -1;
  if (result == kOk && Sys().renameat(file.dir, file.temp_name.c_str(), file.dir, file.final_name.c_str()) != 0)
    result = errno == ENOSPC || errno == EIO || errno == EDQUOT ? kWriteFault : kAccessDenied;
  if (result == kOk) file.temp_name.clear();
  handle.reset();  // discards the replacement when it did not take its name
  return result;
}

int ListDirectory(Disk& disk, std::vector<std::string>& names) {
  const int fd = Sys().openat(disk.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return errno == EMFILE || errno == ENFILE ? kTooManyOpenFiles : kPathNotFound;
  DIR* d = Sys().fdopendir(fd);
  if (d == nullptr) {
    Sys().close(fd);
    return kPathNotFound;
  }
  errno = 0;
  while (const dirent* entry = Sys().readdir(d)) {
    const std::string_view entry_name(entry->d_name);
    if (entry_name != "." && entry_name != "..") names.emplace_back(entry_name);
    errno = 0;
  }
  const int err = errno;
  Sys().closedir(d);
  return err == 0 ? kOk : kReadFault;
}

}  // namespace platform
