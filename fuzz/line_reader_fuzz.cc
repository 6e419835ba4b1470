// The line reader over a file of any bytes. Each line is read whole, read in
// pieces, or passed over, as the input chooses; every line read stays within
// its capacity and holds no CR, LF or Ctrl-Z, every piece within a block, the
// lines and the byte after each are what the board's line rules give, and
// the reading loop ends.
#include "util/textio.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "memdisk.h"
#include "support.h"

namespace {

enum class Way { kRead, kPieces, kSkip };

// Two bits a line, in turns of four lines: the pieces are what FILES.<n> is
// read with, so they get two of the four values.
Way WayFor(unsigned ways, size_t line) {
  switch (ways >> (line % 4 * 2) & 3) {
    case 0: return Way::kRead;
    case 3: return Way::kSkip;
    default: return Way::kPieces;
  }
}

// A line joined from its pieces, cut to the capacity as ReadLine cuts it.
void ReadPieces(TextReader& reader, std::string& line, size_t capacity) {
  line.clear();
  for (;;) {
    const LinePiece piece = ReadLinePiece(reader);
    FUZZ_CHECK(piece.bytes.size() <= kTextBufferSize);
    if (line.size() < capacity) line.append(piece.bytes.substr(0, capacity - line.size()));
    if (piece.last) return;
  }
}

void CheckLine(std::string_view line, const ModelLine& expected, size_t capacity) {
  FUZZ_CHECK(line.size() <= capacity);
  for (const char stop : {'\r', '\n', '\x1A'}) FUZZ_CHECK(std::memchr(line.data(), stop, line.size()) == nullptr);
  FUZZ_CHECK(line == expected.text);
}

}  // namespace

// Byte 0: the capacity (0xFF: none). Byte 1: bit 7 puts a filler in front, so
// the input's first bytes meet the reader's refill; bit 6 ends the filler with
// LF, else the input's first line goes on from it; bits 0 to 5 set how far
// before the refill the input starts. Byte 2: how each line is taken.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const size_t capacity = data[0] == 0xFF ? SIZE_MAX : data[0];
  // Kept from input to input: a filler of a whole block is made once.
  static std::string bytes;
  bytes.clear();
  if (data[1] & 0x80) {
    bytes.assign(kTextBufferSize - (data[1] & 0x3F), 'x');
    if (data[1] & 0x40) bytes.back() = '\n';
  }
  const unsigned ways = data[2];
  bytes.append(reinterpret_cast<const char*>(data) + 3, size - 3);

  fuzz::InstallMemDisk();
  static const std::string path = std::string(fuzz::kMemRoot) + "/LINES.TXT";
  fuzz::MemPut(path, 'f', bytes);
  static std::vector<ModelLine> expected;
  ModelLines(bytes, capacity, SIZE_MAX, expected);

  {
    platform::DiskHandle disk_handle = platform::NewDisk();
    platform::Disk& disk = *disk_handle;
    TextReader reader;
    FUZZ_CHECK(OpenReader(disk, path, reader) == platform::kOk);
    static std::string line;
    size_t count = 0;
    do {
      FUZZ_CHECK(count < expected.size());  // the loop ends where the rules end it
      switch (WayFor(ways, count)) {
        case Way::kRead:
          ReadLine(reader, line, capacity);
          CheckLine(line, expected[count], capacity);
          break;
        case Way::kPieces:
          ReadPieces(reader, line, capacity);
          CheckLine(line, expected[count], capacity);
          break;
        case Way::kSkip:
          SkipLine(reader);
          break;
      }
      FUZZ_CHECK(ReadError(reader) == platform::kOk);
      const size_t next = expected[count].next;
      FUZZ_CHECK(Peek(reader) == (next < bytes.size() ? static_cast<unsigned char>(bytes[next]) : -1));
      ++count;
    } while (!AtEnd(reader));
    FUZZ_CHECK(count == expected.size());
    // At the end the reader stays there, whichever way it is asked.
    ReadLine(reader, line, capacity);
    FUZZ_CHECK(line.empty());
    const LinePiece piece = ReadLinePiece(reader);
    FUZZ_CHECK(piece.bytes.empty() && piece.last);
    FUZZ_CHECK(AtEnd(reader));
    FUZZ_CHECK(CloseReader(reader) == platform::kOk);
  }
  FUZZ_CHECK(fuzz::MemOpenCount() == 0);  // the disk let go of every descriptor
  return 0;
}
