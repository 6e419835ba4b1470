// The system calls of the POSIX platform layer. The layer calls the system
// only through this table, so a test can make any one call fail with a real
// error number, or put files that live in memory in place of the disk.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstddef>

namespace platform::posix {

// name, result, parameters. Linux only: openat with O_TMPFILE and O_PATH,
// fstatat with AT_EMPTY_PATH, linkat of /proc/self/fd, getrandom and
// sync_file_range; where they fail the layer takes the portable way (a named
// temporary, /dev/urandom, the flush alone).
#define UPLOADS_POSIX_CALLS(X)                                         \
  X(openat, int, (int dir, const char* path, int flags, mode_t mode))  \
  X(close, int, (int fd))                                              \
  X(read, ssize_t, (int fd, void* buffer, size_t size))                \
  X(write, ssize_t, (int fd, const void* data, size_t size))           \
  X(fstat, int, (int fd, struct stat* st))                             \
  X(fstatat, int, (int dir, const char* path, struct stat* st, int flags)) \
  X(faccessat, int, (int dir, const char* path, int mode, int flags))  \
  X(unlinkat, int, (int dir, const char* path, int flags))             \
  X(renameat, int, (int from_dir, const char* from, int to_dir, const char* to)) \
  X(fdopendir, DIR*, (int fd))                                         \
  X(readdir, struct dirent*, (DIR * dir))                              \
  X(closedir, int, (DIR * dir))                                        \
  X(getpid, pid_t, ())                                                 \
  X(sigaction, int, (int signal, const struct sigaction* action, struct sigaction* old)) \
  X(sigprocmask, int, (int how, const sigset_t* set, sigset_t* old))   \
  X(kill, int, (pid_t pid, int signal))                                \
  X(fsync, int, (int fd))                                              \
  X(sync_file_range, int, (int fd, off_t from, off_t size, unsigned flags)) /* Linux only */ \
  X(fchown, int, (int fd, uid_t owner, gid_t group))                   \
  X(fchmod, int, (int fd, mode_t mode))                                \
  X(linkat, int, (int from_dir, const char* from, int to_dir, const char* to, int flags)) \
  X(readlinkat, ssize_t, (int dir, const char* path, char* buffer, size_t size)) \
  X(geteuid, uid_t, ())                                                \
  X(umask, mode_t, (mode_t mask))                                      \
  X(flock, int, (int fd, int operation))                               \
  X(getrandom, ssize_t, (void* buffer, size_t size, unsigned flags)) /* Linux only */

struct Calls {
#define UPLOADS_CALL_MEMBER(name, result, params) result(*name) params;
  UPLOADS_POSIX_CALLS(UPLOADS_CALL_MEMBER)
#undef UPLOADS_CALL_MEMBER
};

// The table the layer calls through; a test may change its entries.
Calls& ActiveCalls();
// The system's own calls.
const Calls& SystemCalls();
// The table as the layer calls it.
inline const Calls& Sys() { return ActiveCalls(); }

// Puts the system's own calls back when it goes out of scope.
struct CallsGuard {
  Calls saved = ActiveCalls();
  ~CallsGuard() { ActiveCalls() = saved; }
};

}  // namespace platform::posix
