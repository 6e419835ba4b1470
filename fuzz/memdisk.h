// A small file system in memory, put in the platform layer's table of system
// calls so that a fuzz target's run reads and writes no real file. Names
// under kMemRoot live in memory; every other name and descriptor goes to the
// system as before. Descriptors of the memory disk start at a high number,
// and its directory streams are its own records that only its readdir and
// closedir see. It acts as root does: the mode bits refuse nobody.
#pragma once

#include <cstddef>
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
// Removes every entry; the disk's descriptors must all be closed.
void MemClear();
// Puts an entry at an absolute name under kMemRoot, its directory there
// already: 'f' a file of `bytes`, 'r' a read-only one, 'd' a directory,
// 'p' a FIFO, 'l' a symbolic link to /dev/null.
void MemPut(std::string_view path, char kind, std::string_view bytes = {});
// The bytes of a file of the memory disk, good until the disk changes; none
// when there is no file.
std::optional<std::string_view> MemFile(std::string_view path);
// Puts every entry of the memory disk in `into`, by its name relative to
// kMemRoot, reusing the storage of what it held before.
void MemSnapshot(std::map<std::string, Entry>& into);
// The descriptors and directory streams of the memory disk now open.
size_t MemOpenCount();
// No file grows beyond `bytes` while the limit holds: a write beyond it
// fails with EFBIG, as on a full disk. SIZE_MAX: no limit.
void MemFileLimit(size_t bytes);

}  // namespace fuzz
