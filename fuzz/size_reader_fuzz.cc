// The size reader over a SIZE file of any bytes: the total is the exact sum of
// the first word of every line as the size rules give it, shown with all its
// digits, and the file is only read, even when it is read-only; the plain
// lines summed straight from the bytes give the model's total of what they
// took.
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
  const Wide model = ModelSizeTotal(bytes);
  SizeTotal total;
  int error = -1;
  {
    platform::DiskHandle disk_handle = platform::NewDisk();
    platform::Disk& disk = *disk_handle;
    const Outcome end = ReadSizeTotal(disk, path, total);
    error = end ? end->exit_code : 0;
  }
  FUZZ_CHECK(fuzz::MemOpenCount() == 0);  // the disk let go of every descriptor
  FUZZ_CHECK(error == 0);
  FUZZ_CHECK(total.low == static_cast<uint64_t>(model) && total.high == static_cast<int64_t>(model >> 64));
  FUZZ_CHECK(FormatThousands(total) == ModelThousands(model));
  // The plain lines summed straight from the bytes, and from the bytes
  // repeated: a value the fast sum gets wrong shows only in a long run of
  // short lines, which coverage alone never asks for.
  static std::string repeated;
  repeated.clear();
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  while (!input.empty() && repeated.size() < 4096) repeated += input;
  for (const std::string_view text : {std::string_view(bytes), std::string_view(repeated)}) {
    SizeTotal plain;
    const size_t taken = SumPlainSizes(text, plain);
    FUZZ_CHECK(taken <= text.size());
    const Wide prefix = ModelSizeTotal(text.substr(0, taken));
    FUZZ_CHECK(plain.low == static_cast<uint64_t>(prefix) && plain.high == static_cast<int64_t>(prefix >> 64));
  }
  FUZZ_CHECK(fuzz::MemFile(path) == bytes);
  return 0;
}
