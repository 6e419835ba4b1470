// A small file system in memory, put in the platform layer's table of system
// calls so that a fuzz target's run reads and writes no real file. Names
// under kMemRoot live in memory; every other name and descriptor goes to the
// system as before. Descriptors of the memory disk start at a high number,
// and its directory streams are its own records that only its readdir and
// closedir see. It acts as root does unless MemSetFaults names another user,
// and then owners, mode bits and sticky directories refuse as the kernel's
// would; it can fail reads, writes, flushes and links as a sick disk does.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "support.h"

namespace fuzz {

// The absolute name under which the memory disk's entries stand.
inline constexpr std::string_view kMemRoot = "/uploads-mem";
// Its first descriptor; the system's own stay far below.
inline constexpr int kMemFirstDescriptor = 1 << 20;

// Puts the memory disk in the table for the rest of the process (once).
void InstallMemDisk();
// Who runs and what fails; MemClear puts back these defaults: root, and a
// disk on which nothing fails.
struct MemFaults {
  uid_t user = 0;                 // geteuid; another user is refused by owners and mode bits
  bool no_unnamed = false;        // O_TMPFILE fails with EOPNOTSUPP, as where the file system has none
  int proc_names = 0;             // /proc/self/fd/<n>: 0 the file, 1 missing (ENOENT), 2 another file
  int link_error = 0;             // linkat of a file of the disk fails with this error number
  size_t write_limit = SIZE_MAX;  // no file grows beyond this many bytes...
  int write_error = 0;            // ...and a write wholly beyond it fails with this (EFBIG by default)
  int fsync_error = 0;            // fsync of a file fails with this (never EINTR)
  int dir_fsync_error = 0;        // fsync of a directory fails with this (never EINTR)
  int close_error = 0;            // close of a descriptor that wrote fails with this; it is closed still
};
// The owner of an entry that no MemAttributes gave another: whoever runs.
inline constexpr uid_t kMemSelf = static_cast<uid_t>(-1);

// Removes every entry and puts back the default faults; the disk's
// descriptors must all be closed.
void MemClear();
// Puts an entry at an absolute name under kMemRoot, its directory there
// already: 'f' a file of `bytes`, 'r' a read-only one, 'd' a directory,
// 'p' a FIFO, 'l' a symbolic link to /dev/null.
void MemPut(std::string_view path, char kind, std::string_view bytes = {});
// Gives an entry an owner and permission bits (with 01000, a sticky
// directory), as chown and chmod would; a read of it from byte
// `read_fault_at` on (a directory: its listing from that entry on) fails
// with EIO. False when there is no such entry.
bool MemAttributes(std::string_view path, uid_t owner, unsigned mode, size_t read_fault_at = SIZE_MAX);
// Sets who runs and what fails until the next MemClear.
void MemSetFaults(const MemFaults& faults);
// The bytes of a file of the memory disk, good until the disk changes; none
// when there is no file.
std::optional<std::string_view> MemFile(std::string_view path);
// Puts every entry of the memory disk in `into`, by its name relative to
// kMemRoot, reusing the storage of what it held before.
void MemSnapshot(std::map<std::string, Entry>& into);
// The descriptors and directory streams of the memory disk now open.
size_t MemOpenCount();
// No file grows beyond `bytes` while the limit holds: a write beyond it
// fails with EFBIG, as under a file-size limit. SIZE_MAX: no limit.
void MemFileLimit(size_t bytes);

}  // namespace fuzz
