// The size reader over a SIZE file of any bytes: the total is the exact sum of
// the first word of every line as the size rules give it, shown with all its
// digits, both ways of vectors, and the file is only read, even when it is
// read-only.
#include "list/sizes.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "memdisk.h"
#include "support.h"
#include "util/textio.h"

// Byte 0: bit 7 puts a long first line in front, so the input's first words
// meet the reader's refill; bit 6 makes the file read-only; bits 0 to 5 set
// how far before the refill the input starts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Kept from input to input: a long first line is made once.
  static std::string bytes;
  bytes.clear();
  if (data[0] & 0x80) {
    bytes = "0 ";
    bytes.append(kTextBufferSize - (data[0] & 0x3F) - 4, 'x');
    bytes += "\r\n";
  }
  bytes.append(reinterpret_cast<const char*>(data) + 1, size - 1);

  fuzz::InstallMemDisk();
  static const std::string path = std::string(fuzz::kMemRoot) + "/SIZE.3";
  fuzz::MemPut(path, (data[0] & 0x40) ? 'r' : 'f', bytes);
  const fuzz::Wide model = fuzz::ModelSizeTotal(bytes);
  // The 16-byte way, and the 32-byte way where this processor has it.
  for (const Vectors vectors : {Vectors::kNarrow, Vectors::kWide}) {
    if (vectors == Vectors::kWide && !HasWideVectors()) continue;
    SizeTotal total;
    int error = -1;
    {
      platform::DiskHandle disk_handle = platform::NewDisk();
      platform::Disk& disk = *disk_handle;
      const Outcome end = ReadSizeTotal(disk, path, total, vectors);
      error = end ? end->exit_code : 0;
    }
    FUZZ_CHECK(fuzz::MemOpenCount() == 0);  // the disk let go of every descriptor
    FUZZ_CHECK(error == 0);
    FUZZ_CHECK(total.low == static_cast<uint64_t>(model) && total.high == static_cast<int64_t>(model >> 64));
    FUZZ_CHECK(FormatThousands(total) == fuzz::ModelThousands(model));
  }
  FUZZ_CHECK(fuzz::MemFile(path) == bytes);
  return 0;
}
