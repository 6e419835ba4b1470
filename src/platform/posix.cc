// The platform layer on POSIX. DOS names become paths by turning "\" into
// "/"; their bytes pass unchanged, since the file system's names are bytes
// too. A case-sensitive file system gets the DOS look-up part by part
// ignoring ASCII case. There are no drives. The read-only attribute is a file
// with no write bit for anybody. Every system call goes through the table of
// posix_calls.h.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/posix_signals.h"

namespace platform {

struct Disk {
  int dir = AT_FDCWD;               // the directory held open by the last ChangeDir
  bool temporaries_swept = false;  // the leftovers of dead runs are gone from `dir`
};

struct File {
  int fd = -1;
  bool replacement = false;  // made by CreateReplacement
  bool unnamed = false;      // replacement: a file with no name yet (O_TMPFILE)
  int dir = -1;              // replacement: the directory it lives in
  bool owns_dir = true;      // replacement: `dir` is its own, not the disk's
  int guard = -1;            // replacement: its slot with the signal handler
  std::string temp_name;     // replacement: its name there until committed, if any
  std::string final_name;    // replacement: the name it takes when committed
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
    ::sigprocmask,
    ::kill,
    ::fsync,
    ::fchown,
    ::fchmod,
    ::linkat,
    ::readlinkat,
    ::geteuid,
    ::umask,
    ::getrandom,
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
  // A NUL would cut the name short and name another file.
  if (HasDrive(name) || name.find('\0') != std::string_view::npos) return kPathNotFound;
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
        if (Sys().fstatat(base, candidate.c_str(), &st, 0) != 0) {
          if (!last) return kPathNotFound;
          // Erased since it was listed (another run's sweep), or a link to
          // nothing: missing, under the name it had.
          path = std::move(candidate);
          exists = false;
          return kOk;
        }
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

// Closes the replacement's file and removes it from its directory; an
// unnamed one goes with its last descriptor.
void Discard(File& file) {
  CloseDescriptor(file.fd);
  if (!file.temp_name.empty() && file.dir >= 0) Sys().unlinkat(file.dir, file.temp_name.c_str(), 0);
  posix::ReleaseTemporary(file.guard);
  file.guard = -1;
  file.temp_name.clear();
  if (file.owns_dir) CloseDescriptor(file.dir);
  file.dir = -1;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A name the kernel resolves to the open file itself.
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

uint64_t RandomWord() {
  uint64_t word = 0;
  if (Sys().getrandom(&word, sizeof word, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof word)) return word;
  const int fd = Sys().openat(AT_FDCWD, "/dev/urandom", O_RDONLY | O_CLOEXEC, 0);
  if (fd >= 0) {
    const ssize_t got = Sys().read(fd, &word, sizeof word);
    Sys().close(fd);
    if (got == static_cast<ssize_t>(sizeof word)) return word;
  }
  // No randomness to be had: the names still differ, and O_EXCL and the
  // retries keep a planted name from being taken over.
  static uint64_t counter = 0;
  return (static_cast<uint64_t>(Sys().getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15u);
}

// ".UPLOADS.3.<pid>-<random>.tmp": the writer's process, so that a later run
// can tell a leftover from a list still being written, and a part nobody can
// guess, so that names planted ahead never block a run.
std::string TemporaryName(const std::string& leaf) {
  char tail[64];
  std::snprintf(tail, sizeof tail, ".%ld-%016llx.tmp", static_cast<long>(Sys().getpid()),
                static_cast<unsigned long long>(RandomWord()));
  return "." + leaf + tail;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The writer's process of a temporary list's name, ".UPLOADS.<n>.<pid>-<hex>.tmp"
// in any case (earlier runs wrote a counter in place of the random part), or
// 0 for any other name.
pid_t TemporaryWriter(std::string_view name) {
  constexpr std::string_view kStem = ".UPLOADS.";
  constexpr std::string_view kTail = ".tmp";
  if (name.size() <= kStem.size() + kTail.size() || !SameIgnoringCase(name.substr(0, kStem.size()), kStem) ||
      name.substr(name.size() - kTail.size()) != kTail)
    return 0;
  name.remove_suffix(kTail.size());
  const size_t dash = name.rfind('-');
  if (dash == std::string_view::npos || dash + 1 == name.size()) return 0;
  for (char c : name.substr(dash + 1))
    if (!IsHexDigit(c)) return 0;
  const size_t dot = name.rfind('.', dash);
  if (dot == std::string_view::npos || dot < kStem.size() || dot + 1 == dash || dash - dot - 1 > 10) return 0;
  long long pid = 0;
  for (char c : name.substr(dot + 1, dash - dot - 1)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid > 0 && pid <= INT_MAX ? static_cast<pid_t>(pid) : 0;
}

// Erases what runs that were killed outright (SIGKILL, a power cut) left in
// the directory: temporary lists whose writer is gone. One of a run still
// going, or of a process this one may not signal, stays.
void RemoveStaleTemporaries(int dir) {
  const int fd = Sys().openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return;
  DIR* d = Sys().fdopendir(fd);
  if (d == nullptr) {
    Sys().close(fd);
    return;
  }
  const pid_t self = Sys().getpid();
  while (const dirent* entry = Sys().readdir(d)) {
    const pid_t writer = TemporaryWriter(entry->d_name);
    if (writer == 0 || writer == self) continue;
    if (Sys().kill(writer, 0) != 0 && errno == ESRCH) Sys().unlinkat(dir, entry->d_name, 0);
  }
  Sys().closedir(d);
}

// A new list gets the mode any file created now would get, whatever the
// directory's default permissions say; written by root it belongs to the
// directory's owner, the board, which must be able to read and replace it.
int SetOwnerAndMode(int fd, int dir) {
  const mode_t mask = Sys().umask(0);
  Sys().umask(mask);
  if (Sys().geteuid() == 0) {
    struct stat owner {};
    // A file system that keeps root from giving files away leaves it root's.
    if (Sys().fstat(dir, &owner) == 0 && Sys().fchown(fd, owner.st_uid, owner.st_gid) != 0 && errno != EPERM &&
        errno != EINVAL)
      return OpenError(errno);
  }
  if (Sys().fchmod(fd, 0666 & ~mask) != 0) return OpenError(errno);
  return kOk;
}

// An unnamed file in the directory, which a killed run cannot leave behind;
// -1 where the file system has none, or where it could not be named later.
int OpenUnnamed(int dir) {
#ifdef O_TMPFILE
  const int fd = Sys().openat(dir, ".", O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat own {}, named {};
  if (Sys().fstat(fd, &own) == 0 && Sys().fstatat(AT_FDCWD, ProcName(fd).c_str(), &named, 0) == 0 &&
      SameFile(own, named))
    return fd;
  Sys().close(fd);
#endif
  (void)dir;
  return -1;
}

// Gives the finished unnamed file its temporary name, the step before its
// final one: a file cannot be linked in over an existing name.
int NameUnnamed(File& file) {
  const std::string proc = ProcName(file.fd);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string name = TemporaryName(file.final_name);
    // A signal between the link and its guard would leave the name behind.
    sigset_t mask;
    const bool held = posix::HoldEndingSignals(mask);
    const bool linked = Sys().linkat(AT_FDCWD, proc.c_str(), file.dir, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    const int link_errno = errno;
    if (linked) {
      file.temp_name = name;
      file.guard = posix::GuardTemporary(file.dir, name.c_str());
    }
    if (held) posix::ReleaseEndingSignals(mask);
    if (linked) return kOk;
    if (link_errno != EEXIST)
      return link_errno == ENOSPC || link_errno == EDQUOT || link_errno == EIO ? kWriteFault : kAccessDenied;
  }
  return kAccessDenied;
}

// Waits until the file's data, or the directory's entries, are on the disk.
int Flushed(int fd) {
  for (;;) {
    if (Sys().fsync(fd) == 0) return kOk;
    if (errno == EINTR) continue;
    return errno == EINVAL ? kOk : kWriteFault;  // EINVAL: nothing there can be flushed
  }
}

// Opens a work file through a symbolic link, following it only where the
// kernel's protected links would in a shared directory: the link is this
// user's, or its owner owns what it points to. The link is held while its
// text is read, so that it cannot be swapped for another in between.
int OpenThroughLink(const Disk& disk, const std::string& path, FileHandle& file) {
  const int link = Sys().openat(disk.dir, path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
  if (link < 0) return errno == ENOENT ? kFileNotFound : kAccessDenied;
  struct stat link_st {};
  char target[PATH_MAX];
  ssize_t length = -1;
  if (Sys().fstatat(link, "", &link_st, AT_EMPTY_PATH) == 0 && S_ISLNK(link_st.st_mode))
    length = Sys().readlinkat(link, "", target, sizeof target);
  Sys().close(link);
  if (length < 0) return kAccessDenied;  // swapped for something else since the look-up
  if (static_cast<size_t>(length) == sizeof target) return kFileNotFound;
  target[length] = '\0';

  // A relative link starts from the directory that holds it.
  const size_t slash = path.rfind('/');
  int base = disk.dir;
  if (target[0] != '/' && slash != std::string::npos) {
    const std::string parent = slash == 0 ? "/" : path.substr(0, slash);
    base = Sys().openat(disk.dir, parent.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (base < 0) return kFileNotFound;
  }
  int result = kOk;
  struct stat st {};
  int fd = -1;
  if (Sys().fstatat(base, target, &st, 0) != 0) {
    result = errno == EACCES ? kAccessDenied : kFileNotFound;
  } else if (link_st.st_uid != Sys().geteuid() && link_st.st_uid != st.st_uid) {
    result = kAccessDenied;
  } else if (!S_ISREG(st.st_mode)) {
    result = kFileNotFound;  // a device or FIFO is never opened
  } else {
    fd = Sys().openat(base, target, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    struct stat opened {};
    if (fd < 0) {
      result = errno == ENOENT ? kFileNotFound : OpenError(errno);
    } else if (Sys().fstat(fd, &opened) != 0 || !SameFile(opened, st)) {
      result = kAccessDenied;  // what the link leads to changed under the check
    }
  }
  if (base != disk.dir) Sys().close(base);
  if (result != kOk) {
    if (fd >= 0) Sys().close(fd);
    return result;
  }
  file.reset(new File);
  file->fd = fd;
  return kOk;
}

}  // namespace

void DiskDeleter::operator()(Disk* disk) const {
  if (disk->dir >= 0) Sys().close(disk->dir);
  delete disk;
}

void FileDeleter::operator()(File* file) const {
  if (file->replacement) {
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

int OpenInput(Disk& disk, std::string_view name, FileHandle& file) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err == kPathNotFound ? kFileNotFound : err;
  if (!exists) return kFileNotFound;
  struct stat entry {};
  if (Sys().fstatat(disk.dir, path.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? kFileNotFound : kAccessDenied;
  if (S_ISLNK(entry.st_mode)) return OpenThroughLink(disk, path, file);
  if (!S_ISREG(entry.st_mode)) return kFileNotFound;
  // O_NOFOLLOW: a link put in its place since the look-up is refused.
  const int fd = Sys().openat(disk.dir, path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return errno == ENOENT ? kFileNotFound : errno == ELOOP ? kAccessDenied : OpenError(errno);
  if (Sys().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    Sys().close(fd);
    return kFileNotFound;
  }
  file.reset(new File);
  file->fd = fd;
  return kOk;
}

Standing Look(Disk& disk, std::string_view name) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (name.empty() || Resolve(disk, name, path, exists, st) != kOk || path.empty()) return Standing::kNothing;
  if (exists) {
    if (!S_ISREG(st.st_mode)) return Standing::kOther;
    return ReadOnlyAttribute(st) ? Standing::kReadOnlyFile : Standing::kFile;
  }
  const bool link = Sys().fstatat(disk.dir, path.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
  return link ? Standing::kLinkToNothing : Standing::kNothing;
}

bool MayErase(Disk& disk, std::string_view name) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (name.empty() || Resolve(disk, name, path, exists, st) != kOk || path.empty()) return true;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  struct stat dir_st {}, entry {};
  if (Sys().fstatat(disk.dir, dir.c_str(), &dir_st, 0) != 0 ||
      Sys().fstatat(disk.dir, path.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
    return true;  // the erase tells what is wrong
  if (Sys().faccessat(disk.dir, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS))
    return false;
  // A sticky directory: only the file's owner, the directory's or root.
  if ((dir_st.st_mode & S_ISVTX) == 0) return true;
  const uid_t euid = Sys().geteuid();
  return euid == 0 || euid == entry.st_uid || euid == dir_st.st_uid;
}

bool SameFile(Disk& disk, std::string_view a, std::string_view b) {
  std::string path_a, path_b;
  bool exists_a = false, exists_b = false;
  struct stat st_a {}, st_b {};
  return Resolve(disk, a, path_a, exists_a, st_a) == kOk && Resolve(disk, b, path_b, exists_b, st_b) == kOk &&
         exists_a && exists_b && SameFile(st_a, st_b);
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
  if (!file->replacement && file->fd >= 0 && Sys().close(file->fd) != 0 && errno != EINTR) result = kWriteFault;
  if (!file->replacement) file->fd = -1;
  file.reset();
  return result;
}

int Erase(Disk& disk, std::string_view name) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err;
  if (!exists) {
    struct stat link {};
    if (path.empty() || Sys().fstatat(disk.dir, path.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(link.st_mode))
      return kFileNotFound;
    st = link;  // a link to nothing: the link itself goes
  }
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
  disk.temporaries_swept = false;
  return kOk;
}

int CreateReplacement(Disk& disk, std::string_view name, FileHandle& file) {
  std::string path;
  bool exists = false;
  struct stat st {};
  if (const int err = Resolve(disk, name, path, exists, st); err != kOk) return err;
  if (path.empty() || path.back() == '/' || IsSeparator(name.back())) return kPathNotFound;
  // The attribute alone keeps an old list: one this user may not open is
  // still replaced wherever the directory lets it go.
  if (exists && (!S_ISREG(st.st_mode) || ReadOnlyAttribute(st))) return kAccessDenied;
  const size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  // The name as formed, not another spelling that the look-up found.
  size_t leaf_at = name.size();
  while (leaf_at > 0 && !IsSeparator(name[leaf_at - 1])) --leaf_at;
  const std::string leaf(name.substr(leaf_at));
  // In the directory the disk holds, the replacement shares its hold: a run
  // of many lists keeps one descriptor for all of them.
  const bool own_dir = slash != std::string::npos || disk.dir < 0;
  const int dir_fd = own_dir ? Sys().openat(disk.dir, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0) : disk.dir;
  if (dir_fd < 0) return errno == EACCES ? kAccessDenied : errno == EMFILE ? kTooManyOpenFiles : kPathNotFound;
  FileHandle made(new File);
  made->replacement = true;
  made->dir = dir_fd;
  made->owns_dir = own_dir;
  made->final_name = leaf;
  // Once a run is enough to clear the leftovers of a directory it holds.
  if (own_dir || !disk.temporaries_swept) RemoveStaleTemporaries(dir_fd);
  if (!own_dir) disk.temporaries_swept = true;
  made->fd = OpenUnnamed(dir_fd);
  made->unnamed = made->fd >= 0;
  for (int attempt = 0; made->fd < 0; ++attempt) {
    const std::string temp = TemporaryName(leaf);
    sigset_t mask;
    const bool held = posix::HoldEndingSignals(mask);
    const int fd = Sys().openat(dir_fd, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
    const int open_errno = errno;
    if (fd >= 0) {
      made->fd = fd;
      made->temp_name = temp;
      made->guard = posix::GuardTemporary(dir_fd, temp.c_str());
    }
    if (held) posix::ReleaseEndingSignals(mask);
    if (fd < 0 && (open_errno != EEXIST || attempt == 99)) {
      const int err = OpenError(open_errno);
      return err == kFileNotFound ? kPathNotFound : err;
    }
  }
  if (const int err = SetOwnerAndMode(made->fd, dir_fd); err != kOk) return err;
  file = std::move(made);
  return kOk;
}

int SealReplacement(FileHandle& handle) {
  File& file = *handle;
  // The data reaches the disk before any name does, so that a power cut
  // leaves the old list or the whole new one, never an empty file.
  int result = Flushed(file.fd);
  if (result == kOk && file.unnamed) result = NameUnnamed(file);
  if (Sys().close(file.fd) != 0 && errno != EINTR && result == kOk) result = kWriteFault;
  file.fd = -1;
  if (result != kOk) handle.reset();
  return result;
}

int PlaceReplacement(FileHandle& handle) {
  File& file = *handle;
  int result = kOk;
  if (Sys().renameat(file.dir, file.temp_name.c_str(), file.dir, file.final_name.c_str()) != 0)
    result = errno == ENOSPC || errno == EIO || errno == EDQUOT ? kWriteFault : kAccessDenied;
  if (result == kOk) {
    file.temp_name.clear();
    posix::ReleaseTemporary(file.guard);
    file.guard = -1;
    // The new name lasts only once the directory is on the disk too; the
    // list stands in place either way.
    result = Flushed(file.dir);
  }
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
