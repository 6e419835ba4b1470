/*
 * Binds each entry of the call table to the C library and holds two tables: a constant one, and a
 * working copy that callers reach by reference and may change.
 */
#include "platform/posix_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>

#include <cstdio>

namespace platform::posix {

namespace {
// Entries are matched by position, so their order must be that of UPLOADS_POSIX_CALLS: close and
// fsync share a type, and swapping them would still compile.
const Calls kSystemCalls = {
    // openat's mode is a variadic argument of the C library's own.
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
    [](int fd, off_t from, off_t size, unsigned flags) { return ::sync_file_range(fd, from, size, flags); },
    ::fchown,
    ::fchmod,
    ::linkat,
    ::readlinkat,
    ::geteuid,
    ::umask,
    ::flock,
    ::getrandom,
};
// A copy, so replacing an entry here leaves kSystemCalls intact.
Calls active_calls = kSystemCalls;
}  // namespace

Calls& ActiveCalls() { return active_calls; }
const Calls& SystemCalls() { return kSystemCalls; }

}  // namespace platform::posix
