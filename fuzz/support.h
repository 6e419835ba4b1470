// What the fuzz targets share: a scratch directory per process for the
// targets on real files, and the models of the board's text formats
// (models.h, shared with the tests), so that a target can compare the core
// against them. The memory disk of the other targets is in memdisk.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models.h"

// Stops the fuzzer with a message when a property does not hold.
#define FUZZ_CHECK(cond)                                      \
  do {                                                        \
    if (!(cond)) ::fuzz::Fail(#cond, __FILE__, __LINE__);     \
  } while (0)

namespace fuzz {

[[noreturn]] void Fail(const char* what, const char* file, int line);

// The scratch directory of this process (under /dev/shm when it is there),
// made on first use and removed at exit. Those of dead processes go too.
const std::string& ScratchDir();
// Writes a whole new file in place of any old one; mode 0444 gives the
// read-only attribute.
void WriteBytes(const std::string& path, std::string_view bytes, unsigned mode = 0644);
// The descriptor the next open would get; a leak in between moves it.
int LowestFreeDescriptor();

// One entry of a directory tree: its kind and, for a file, its bytes.
struct Entry {
  char kind = '?';  // 'f' file, 'r' read-only file, 'd' directory, 'p' FIFO, 'l' symbolic link
  std::string bytes;
  bool operator==(const Entry&) const = default;
};

// The DOS error numbers a failed file step ends the run with, and 203, the
// heap's, for memory that ran out.
bool IsDosError(int number);

}  // namespace fuzz
