// The platform layer's files on POSIX. DOS names become paths as
// posix_names.h says. The read-only attribute is a file with no write bit for
// anybody. Every system call goes through the table of posix_calls.h.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/dos_names.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/posix_records.h"
#include "platform/posix_names.h"
#include "platform/posix_stop.h"
#include "platform/half.h"
#include "platform/replacement.h"

namespace platform {

namespace {

using posix::Resolve;
using posix::Resolved;
using posix::Sys;

// A write bit for nobody is the DOS read-only attribute.
bool ReadOnlyAttribute(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0; }

// The words of the layer's own refusals.
constexpr std::string_view kReadOnly = "Read-only file";
constexpr std::string_view kIsDirectory = "Is a directory";
constexpr std::string_view kNotRegular = "Not a regular file";

void CloseDescriptor(int& fd) {
  if (fd >= 0) Sys().close(fd);
  fd = -1;
}

// A descriptor just opened, closed again should memory run out before a
// record holds it.
struct Opened {
  int fd;
  ~Opened() { CloseDescriptor(fd); }
  // Hands the descriptor over to the record that holds it now.
  int Release() { return std::exchange(fd, -1); }
};

// Closes the replacement's file and removes it from its directory; an
// unnamed one goes with its last descriptor. Its share of the directory,
// and with the last share the lock, goes with the record.
void Discard(File& file) {
  CloseDescriptor(file.fd);
  if (!file.temp_name.empty()) Sys().unlinkat(file.dir(), file.temp_name.c_str(), 0);
  posix::ReleaseTemporary(file.guard);
  file.guard = -1;
  file.temp_name.clear();
}

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A name the kernel resolves to the open file itself (/proc, Linux only).
std::string ProcName(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Which directory a descriptor holds, as places are told apart.
std::string KeyOf(const struct stat& st) { return std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino); }

// The place of a directory whose descriptor was just opened: the disk's own
// when it has one for that directory (the new descriptor goes), else a new one.
std::shared_ptr<replacement::Place> PlaceOf(Disk& disk, int fd, const struct stat& st) {
  Opened opened{fd};
  const std::string key = KeyOf(st);
  if (std::shared_ptr<replacement::Place> place = replacement::Find(disk.places, key)) return place;
  auto place = std::make_shared<replacement::Place>();
  place->key = key;
  place->dir.reset(new replacement::Directory{-1});
  disk.places.push_back(place);
  place->dir->fd = opened.Release();
  return place;
}

// The names of a directory's entries, "." and ".." left out.
DosError ListEntries(int dir, std::vector<std::string>& names) {
  const int fd = Sys().openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return ErrorOf(kList, errno);
  const posix::Listing listing{Sys().fdopendir(fd)};
  if (listing.stream == nullptr) {
    Sys().close(fd);
    return kPathNotFound;
  }
  int err = 0;
  for (;;) {
    errno = 0;
    const dirent* entry = Sys().readdir(listing.stream);
    if (entry == nullptr) {
      err = errno;
      break;
    }
    const std::string_view entry_name(entry->d_name);
    if (entry_name != "." && entry_name != "..") names.emplace_back(entry_name);
  }
  return err == 0 ? kOk : ErrorOf(kListNext, static_cast<unsigned long>(err));
}

// A new list gets the mode any file created now would get, whatever the
// directory's default permissions say (or the old file's, where asked);
// written by root it belongs to the directory's owner, the board, which
// must be able to read and replace it.
DosError SetOwnerAndMode(int fd, int dir, Permissions permissions, const posix::Resolved& old) {
  const mode_t mask = Sys().umask(0);
  Sys().umask(mask);
  if (Sys().geteuid() == 0) {
    struct stat owner {};
    if (Sys().fstat(dir, &owner) == 0 && Sys().fchown(fd, owner.st_uid, owner.st_gid) != 0)
      if (const DosError err = ErrorOf(kOwner, errno); err != kOk) return err;
  }
  const bool as_old = permissions == Permissions::kAsTheOldFile && old.exists && S_ISREG(old.st.st_mode);
  if (Sys().fchmod(fd, as_old ? old.st.st_mode & 07777 : 0666 & ~mask) != 0) return ErrorOf(kOpen, errno);
  return kOk;
}

// An unnamed file in the directory, which a killed run cannot leave behind
// (O_TMPFILE, Linux only); -1 where the file system has none, or where it
// could not be named later.
int OpenUnnamed(int dir) {
#ifdef O_TMPFILE
  const int fd = Sys().openat(dir, ".", O_TMPFILE | O_WRONLY | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct stat own {}, named {};
  if (Sys().fstat(fd, &own) == 0 && Sys().fstatat(AT_FDCWD, ProcName(fd).c_str(), &named, 0) == 0 &&
      SameEntry(own, named))
    return fd;
  Sys().close(fd);
#endif
  (void)dir;
  return -1;
}

// Gives the finished unnamed file its temporary name, the step before its
// final one: a file cannot be linked in over an existing name.
DosError NameUnnamed(File& file) {
  const std::string proc = ProcName(file.fd);
  std::string name;
  return replacement::MakeTemporary(file.share, file.final_name, name, [&](const std::string& temp) {
    file.temp_name.reserve(temp.size());
    if (!posix::PrepareGuard()) return replacement::Attempt{false, kAccessDenied};
    // A signal between the link and its guard would leave the name behind.
    const StopsHeld held;
    const bool linked = Sys().linkat(AT_FDCWD, proc.c_str(), file.dir(), temp.c_str(), AT_SYMLINK_FOLLOW) == 0;
    const int link_errno = errno;
    if (linked) {
      file.temp_name = temp;
      file.guard = posix::GuardTemporary(file.dir(), temp.c_str());
      return replacement::Attempt{};
    }
    return replacement::Attempt{link_errno == EEXIST, link_errno == EEXIST ? kOk : ErrorOf(kName, link_errno)};
  });
}

// Waits until the file's data, or the directory's entries, are on the disk.
DosError Flushed(int fd) {
  for (;;) {
    if (Sys().fsync(fd) == 0) return kOk;
    if (const DosError err = ErrorOf(kFlush, errno); err != kAgain) return err;
  }
}

// Starts the file's written data on its way to the disk, not waiting for it
// (Linux only; elsewhere the flush alone does it).
DosError StartFlush(int fd) {
  if (Sys().sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0) return kOk;
  return ErrorOf(kStart, errno);
}

// Waits until a sealed replacement's data is on the disk: its file is
// opened again by its temporary name, since a run of many lists cannot hold
// a descriptor for each.
DosError WaitData(File& file) {
  if (file.on_disk) return kOk;
  const int fd =
      Sys().openat(file.dir(), file.temp_name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return ErrorOf(kOpen, errno);
  DosError result = Flushed(fd);
  if (Sys().close(fd) != 0 && result == kOk) result = ErrorOf(kClose, errno);
  file.on_disk = result == kOk;
  return result;
}

// Takes an opened descriptor as the run's file when it is a regular file;
// anything else is closed again and gives `refusal`.
DosError Adopt(int fd, DosError refusal, FileHandle& file) {
  Opened opened{fd};
  struct stat st {};
  if (Sys().fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return refusal;
  file.reset(new File);
  file->fd = opened.Release();
  return kOk;
}

// Opens a work file through a symbolic link, following it only where the
// kernel's protected links would in a shared directory: the link is this
// user's, or its owner owns what it points to. The link is held while its
// text is read, so that it cannot be swapped for another in between.
DosError OpenThroughLink(const Disk& disk, const std::string& path, FileHandle& file) {
  const int link = Sys().openat(disk.dir, path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC, 0);
  if (link < 0) return ErrorOf(kEntry, errno);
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
  DosError result = kOk;
  struct stat st {};
  int fd = -1;
  if (Sys().fstatat(base, target, &st, 0) != 0) {
    result = ErrorOf(kLinkTarget, errno);
  } else if (link_st.st_uid != Sys().geteuid() && link_st.st_uid != st.st_uid) {
    result = kAccessDenied;
  } else if (!S_ISREG(st.st_mode)) {
    result = kFileNotFound;  // a device or FIFO is never opened
  } else {
    fd = Sys().openat(base, target, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
    struct stat opened {};
    if (fd < 0) {
      result = ErrorOf(kOpen, errno);
    } else if (Sys().fstat(fd, &opened) != 0 || !SameEntry(opened, st)) {
      result = kAccessDenied;  // what the link leads to changed under the check
    }
  }
  if (base != disk.dir) Sys().close(base);
  Opened opened{fd};
  if (result != kOk) return result;
  file.reset(new File);
  file->fd = opened.Release();
  return kOk;
}

// The directory that holds the last part of a path.
std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// What refuses a replacement of `name` before anything is made: a name that
// cannot be formed or has no last part (3), a directory or a read-only file
// in its place (5). The attribute alone keeps an old list: one this user may
// not open is still replaced wherever the directory lets it go.
DosError Refusal(const Resolved& r, std::string_view name) {
  if (r.error != kOk) return r.error;
  if (r.path.empty() || r.path.back() == '/' || dos::IsSeparator(name.back())) return kPathNotFound;
  if (r.exists && !S_ISREG(r.st.st_mode)) return Refused(kAccessDenied, S_ISDIR(r.st.st_mode) ? kIsDirectory : kNotRegular);
  if (r.exists && ReadOnlyAttribute(r.st)) return Refused(kAccessDenied, kReadOnly);
  return kOk;
}

}  // namespace

void DiskDeleter::operator()(Disk* disk) const { delete disk; }

void FileDeleter::operator()(File* file) const {
  if (file->replacement) {
    Discard(*file);
  } else {
    CloseDescriptor(file->fd);
  }
  delete file;
}

namespace replacement {

void DirectoryDeleter::operator()(Directory* dir) const {
  if (dir->fd >= 0) Sys().close(dir->fd);
  delete dir;
}

void LockDeleter::operator()(Lock* lock) const {
  if (!lock->name.empty()) Sys().unlinkat(lock->dir, lock->name.c_str(), 0);
  posix::ReleaseTemporary(lock->guard);
  if (lock->fd >= 0) Sys().close(lock->fd);
  delete lock;
}

Attempt TakeLock(Directory& dir, const std::string& name, LockHandle& lock) {
  LockHandle made(new Lock{-1, dir.fd, name, -1});
  if (!posix::PrepareGuard()) return Attempt{false, kAccessDenied};
  int open_errno = 0;
  {
    // A signal between the lock file's creation and its guard would leave it behind.
    const StopsHeld held;
    made->fd = Sys().openat(dir.fd, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0444);
    open_errno = errno;
    if (made->fd >= 0) made->guard = posix::GuardTemporary(dir.fd, name.c_str());
  }
  if (made->fd < 0) {
    made->name.clear();  // someone else's, or none
    return open_errno == EEXIST ? Attempt{true, kOk} : Attempt{false, ErrorOf(kCreate, open_errno)};
  }
  // A sweep may open the file before it is locked, judge it free and erase
  // it: the lock is taken without waiting, and the name must still stand for
  // the locked file. Otherwise the next try takes another name.
  if (Sys().flock(made->fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    return err == EWOULDBLOCK || err == EINTR ? Attempt{true, kOk} : Attempt{false, ErrorOf(kCreate, err)};
  }
  struct stat own {}, named {};
  if (Sys().fstat(made->fd, &own) != 0) return Attempt{false, ErrorOf(kCreate, errno)};
  if (Sys().fstatat(dir.fd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) {
    const int err = errno;
    return err == ENOENT ? Attempt{true, kOk} : Attempt{false, ErrorOf(kCreate, err)};
  }
  if (!SameEntry(own, named)) {
    posix::ReleaseTemporary(made->guard);
    made->guard = -1;
    made->name.clear();  // another file has the name now: it stays
    return Attempt{true, kOk};
  }
  lock = std::move(made);
  return Attempt{};
}

LockState ProbeLock(Directory& dir, const std::string& name, LockHandle& stale) {
  LockHandle probe(new Lock{-1, dir.fd, std::string(), -1});
  probe->fd = Sys().openat(dir.fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (probe->fd < 0) return errno == ENOENT ? LockState::kAbsent : LockState::kHeld;
  // Its writer holds it exclusively while it lives; a shared lock is had
  // only when nobody does.
  if (Sys().flock(probe->fd, LOCK_SH | LOCK_NB) != 0) return LockState::kHeld;
  probe->name = name;
  stale = std::move(probe);
  return LockState::kFree;
}

DosError ListNames(Directory& dir, std::vector<std::string>& names) { return ListEntries(dir.fd, names); }

void EraseName(Directory& dir, const std::string& name) { Sys().unlinkat(dir.fd, name.c_str(), 0); }

}  // namespace replacement

DiskHandle NewDisk() { return DiskHandle(new Disk); }

namespace half {

DosError Open(Disk& disk, std::string_view name, Access access, FileHandle& file) {
  const Resolved r = Resolve(disk, name);
  if (r.error != kOk) return r.error;
  if (!r.exists) return kFileNotFound;
  // Only regular files are opened at all: a FIFO or a device must never block
  // the run or be disturbed by it. O_NONBLOCK covers a swap after the look-up.
  if (!S_ISREG(r.st.st_mode)) return Refused(kAccessDenied, kNotRegular);
  if (access == Access::kReadWrite && ReadOnlyAttribute(r.st)) return Refused(kAccessDenied, kReadOnly);
  const int flags = (access == Access::kRead ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const int fd = Sys().openat(disk.dir, r.path.c_str(), flags, 0);
  if (fd < 0) return ErrorOf(kOpen, errno);
  return Adopt(fd, kAccessDenied, file);
}

DosError OpenInput(Disk& disk, std::string_view name, FileHandle& file) {
  const Resolved r = Resolve(disk, name);
  if (r.error != kOk) return r.error == kPathNotFound ? kFileNotFound : r.error;
  if (!r.exists) return kFileNotFound;
  struct stat entry {};
  if (Sys().fstatat(disk.dir, r.path.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return ErrorOf(kEntry, errno);
  if (S_ISLNK(entry.st_mode)) return OpenThroughLink(disk, r.path, file);
  if (!S_ISREG(entry.st_mode)) return kFileNotFound;
  // O_NOFOLLOW: a link put in its place since the look-up is refused.
  const int fd = Sys().openat(disk.dir, r.path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return ErrorOf(kOpenInput, errno);
  return Adopt(fd, kFileNotFound, file);
}

Standing Look(Disk& disk, std::string_view name) {
  Resolved r = Resolve(disk, name);
  if (r.error != kOk || r.path.empty()) return Standing::kNothing;
  if (r.exists) {
    if (S_ISDIR(r.st.st_mode)) return Standing::kDirectory;
    if (!S_ISREG(r.st.st_mode)) return Standing::kOther;
    return ReadOnlyAttribute(r.st) ? Standing::kReadOnlyFile : Standing::kFile;
  }
  const bool link = Sys().fstatat(disk.dir, r.path.c_str(), &r.st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(r.st.st_mode);
  return link ? Standing::kLinkToNothing : Standing::kNothing;
}

bool MayErase(Disk& disk, std::string_view name) {
  const Resolved r = Resolve(disk, name);
  if (r.error != kOk || r.path.empty()) return true;
  const std::string dir = ParentOf(r.path);
  struct stat dir_st {}, entry {};
  if (Sys().fstatat(disk.dir, dir.c_str(), &dir_st, 0) != 0 ||
      Sys().fstatat(disk.dir, r.path.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0)
    return true;  // the erase tells what is wrong
  // A refusal is noted with the error the erase would meet.
  if (Sys().faccessat(disk.dir, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && (errno == EACCES || errno == EROFS)) {
    (void)Noted(kAccessDenied, static_cast<unsigned long>(errno));
    return false;
  }
  // A sticky directory: only the file's owner, the directory's or root.
  if ((dir_st.st_mode & S_ISVTX) == 0) return true;
  const uid_t euid = Sys().geteuid();
  if (euid == 0 || euid == entry.st_uid || euid == dir_st.st_uid) return true;
  (void)Noted(kAccessDenied, EPERM);
  return false;
}

DosError JudgeReplacement(Disk& disk, std::string_view name) {
  const Resolved r = Resolve(disk, name);
  if (const DosError err = Refusal(r, name); err != kOk) return err;
  // The lock file and the temporary are new entries of a directory that is
  // opened and listed: the creation of either is refused as this is.
  if (Sys().faccessat(disk.dir, ParentOf(r.path).c_str(), R_OK | W_OK | X_OK, AT_EACCESS) != 0)
    return ErrorOf(kCreate, errno);
  return kOk;
}

bool SameFile(Disk& disk, std::string_view a, std::string_view b) {
  const Resolved ra = Resolve(disk, a);
  if (ra.error != kOk) return false;
  const Resolved rb = Resolve(disk, b);
  return rb.error == kOk && ra.exists && rb.exists && SameEntry(ra.st, rb.st);
}

DosError Erase(Disk& disk, std::string_view name) {
  Resolved r = Resolve(disk, name);
  if (r.error != kOk) return r.error;
  if (!r.exists) {
    struct stat link {};
    if (r.path.empty() || Sys().fstatat(disk.dir, r.path.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(link.st_mode))
      return kFileNotFound;
    r.st = link;  // a link to nothing: the link itself goes
  }
  if (S_ISDIR(r.st.st_mode)) return Refused(kAccessDenied, kIsDirectory);
  if (S_ISREG(r.st.st_mode) && ReadOnlyAttribute(r.st)) return Refused(kAccessDenied, kReadOnly);
  if (Sys().unlinkat(disk.dir, r.path.c_str(), 0) != 0) return ErrorOf(kEntry, errno);
  return kOk;
}

DosError ChangeDir(Disk& disk, std::string_view name) {
  const Resolved r = Resolve(disk, name);
  if (r.error != kOk) return r.error;
  if (!r.exists) return Noted(kPathNotFound, ENOENT);
  const int fd = Sys().openat(disk.dir, r.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return ErrorOf(kEnter, errno);
  disk.here = PlaceOf(disk, fd, r.st);
  disk.dir = disk.here->dir->fd;
  return kOk;
}

DosError CreateReplacement(Disk& disk, std::string_view name, FileHandle& file, Permissions permissions) {
  const Resolved r = Resolve(disk, name);
  if (const DosError err = Refusal(r, name); err != kOk) return err;
  const std::string& path = r.path;
  const size_t slash = path.rfind('/');
  // The name as formed, not another spelling that the look-up found.
  const std::string leaf(dos::Leaf(name));
  // In the directory the disk holds, the replacements share its descriptor:
  // a run of many lists keeps one for all of them, and one lock file.
  std::shared_ptr<replacement::Place> place = disk.here;
  if (slash != std::string::npos || !place) {
    const std::string dir = ParentOf(path);
    const int fd = Sys().openat(disk.dir, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return ErrorOf(kDirectory, errno);
    struct stat st {};
    if (Sys().fstat(fd, &st) != 0) {
      const DosError err = ErrorOf(kDirectory, errno);
      Sys().close(fd);
      return err;
    }
    place = PlaceOf(disk, fd, st);
  }
  FileHandle made(new File);
  made->replacement = true;
  made->final_name = leaf;
  if (const DosError err = replacement::Join(place, leaf, made->share); err != kOk) return err;
  const int dir_fd = made->dir();
  made->fd = OpenUnnamed(dir_fd);
  made->unnamed = made->fd >= 0;
  if (!made->unnamed) {
    std::string temp;
    const DosError err = replacement::MakeTemporary(made->share, leaf, temp, [&](const std::string& name) {
      made->temp_name.reserve(name.size());
      if (!posix::PrepareGuard()) return replacement::Attempt{false, kAccessDenied};
      // A signal between the creation and its guard would leave the name behind.
      const StopsHeld held;
      const int fd = Sys().openat(dir_fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600);
      const int open_errno = errno;
      if (fd >= 0) {
        made->fd = fd;
        made->temp_name = name;
        made->guard = posix::GuardTemporary(dir_fd, name.c_str());
        return replacement::Attempt{};
      }
      return replacement::Attempt{open_errno == EEXIST, open_errno == EEXIST ? kOk : ErrorOf(kCreate, open_errno)};
    });
    if (err != kOk) return err;
  }
  if (const DosError err = SetOwnerAndMode(made->fd, dir_fd, permissions, r); err != kOk) return err;
  file = std::move(made);
  return kOk;
}

}  // namespace half

DosError Read(File& file, char* buffer, size_t size, size_t& got) {
  got = 0;
  for (;;) {
    const ssize_t n = Sys().read(file.fd, buffer, size);
    if (n >= 0) {
      got = static_cast<size_t>(n);
      return kOk;
    }
    if (const DosError err = ErrorOf(kRead, errno); err != kAgain) return err;
  }
}

DosError Write(File& file, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = Sys().write(file.fd, data, size);
    if (n < 0) {
      if (const DosError err = ErrorOf(kWrite, errno); err != kAgain) return err;
      continue;
    }
    if (n == 0) return kWriteFault;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return kOk;
}

DosError Close(FileHandle& file) {
  if (!file) return kOk;
  DosError result = kOk;
  if (!file->replacement && file->fd >= 0 && Sys().close(file->fd) != 0) result = ErrorOf(kClose, errno);
  if (!file->replacement) file->fd = -1;
  file.reset();
  return result;
}

DosError SelectDrive(Disk&, char) { return kPathNotFound; }

DosError SealReplacement(FileHandle& handle, Sealing sealing) {
  File& file = *handle;
  // The data reaches the disk before the final name does (here, or in
  // WaitSealed), so that a power cut leaves the old list or the whole new
  // one, never an empty file.
  file.on_disk = sealing == Sealing::kWaited;
  DosError result = file.on_disk ? Flushed(file.fd) : StartFlush(file.fd);
  if (result == kOk && file.unnamed) result = NameUnnamed(file);
  if (Sys().close(file.fd) != 0 && result == kOk) result = ErrorOf(kClose, errno);
  file.fd = -1;
  if (result != kOk) handle.reset();
  return result;
}

DosError WaitSealed(FileHandle& handle) {
  const DosError result = WaitData(*handle);
  if (result != kOk) handle.reset();
  return result;
}

DosError PlaceReplacement(FileHandle& handle, Entries entries) {
  File& file = *handle;
  DosError result = WaitData(file);
  if (result == kOk && Sys().renameat(file.dir(), file.temp_name.c_str(), file.dir(), file.final_name.c_str()) != 0)
    result = ErrorOf(kPlace, errno);
  if (result == kOk) {
    file.temp_name.clear();
    posix::ReleaseTemporary(file.guard);
    file.guard = -1;
    // The new name lasts only once the directory is on the disk too; the
    // list stands in place either way.
    if (entries == Entries::kFlushed) {
      result = Flushed(file.dir());
    } else {
      file.share.place()->unflushed = true;
    }
  }
  handle.reset();  // discards the replacement when it did not take its name
  return result;
}

DosError FlushDirectory(Disk& disk) {
  DosError result = kOk;
  const auto flush = [&result](int fd) {
    if (const DosError err = Flushed(fd); result == kOk) result = err;
  };
  // The current directory not held (no ChangeDir): opened for its flush, and
  // told apart from the places by what it is.
  std::string current;
  if (!disk.here) {
    const int fd = Sys().openat(AT_FDCWD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (fd < 0) return ErrorOf(kFlush, errno);
    const Opened opened{fd};
    struct stat st {};
    if (Sys().fstat(fd, &st) == 0) current = KeyOf(st);
    flush(fd);
  }
  for (const std::shared_ptr<replacement::Place>& place : disk.places) {
    if (place == disk.here || (place->unflushed && place->key != current)) flush(place->dir->fd);
    place->unflushed = false;
  }
  return result;
}

DosError ListDirectory(Disk& disk, std::vector<std::string>& names) { return ListEntries(disk.dir, names); }

std::string CurrentDirectoryName(Disk& disk) {
  const std::string link = disk.dir == AT_FDCWD ? "/proc/self/cwd" : "/proc/self/fd/" + std::to_string(disk.dir);
  std::string path(4096, '\0');
  const ssize_t n = Sys().readlinkat(AT_FDCWD, link.c_str(), path.data(), path.size());
  if (n <= 0 || static_cast<size_t>(n) >= path.size()) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

std::vector<ListedEntry> LookListed(Disk& disk, const std::vector<std::string>& names) {
  std::vector<ListedEntry> entries(names.size());
  // The directory's rules, once: whether this user may write in it, and
  // where it is sticky, whose entries it lets go.
  struct stat dir_st {};
  const bool known = Sys().fstatat(disk.dir, ".", &dir_st, 0) == 0;
  const int refused = known && Sys().faccessat(disk.dir, ".", W_OK | X_OK, AT_EACCESS) != 0 &&
                              (errno == EACCES || errno == EROFS)
                          ? errno
                          : 0;
  const bool sticky = known && (dir_st.st_mode & S_ISVTX) != 0;
  const uid_t euid = sticky ? Sys().geteuid() : 0;
  const bool anyones = !sticky || euid == 0 || euid == dir_st.st_uid;
  for (size_t i = 0; i < names.size(); ++i) {
    ListedEntry& entry = entries[i];
    struct stat st {};
    // Gone since the listing (another run's sweep), or not to be looked at.
    if (Sys().fstatat(disk.dir, names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    // Refused as the erase would be: by the directory, or by its sticky bit.
    entry.may_erase = refused == 0 && (anyones || st.st_uid == euid);
    if (!entry.may_erase) entry.refusal = SystemText(static_cast<unsigned long>(refused != 0 ? refused : EPERM));
    struct stat target = st;
    if (S_ISLNK(st.st_mode) && Sys().fstatat(disk.dir, names[i].c_str(), &target, 0) != 0) {
      entry.standing = errno == ENOENT ? Standing::kLinkToNothing : Standing::kNothing;
      continue;
    }
    entry.standing = S_ISDIR(target.st_mode)    ? Standing::kDirectory
                     : !S_ISREG(target.st_mode) ? Standing::kOther
                     : ReadOnlyAttribute(target) ? Standing::kReadOnlyFile
                                                 : Standing::kFile;
  }
  return entries;
}

DosError EraseListed(Disk& disk, std::string_view name) {
  const std::string listed(name);
  if (Sys().unlinkat(disk.dir, listed.c_str(), 0) != 0) return ErrorOf(kEntry, errno);
  return kOk;
}

}  // namespace platform
