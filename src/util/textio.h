// Text files of the board, read and written through buffers.
// A line ends at CR, CR LF or a lone LF; a Ctrl-Z ends the file; a UTF-8 byte
// order mark at the very start is passed over.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "util/bytes.h"

inline constexpr char kCtrlZ = 0x1A;
// Files are read and written in blocks of this size. The fuzz build takes
// smaller ones: under the sanitizers a block costs a mapping per run.
#ifdef UPLOADS_TEXT_BUFFER_SIZE
inline constexpr size_t kTextBufferSize = UPLOADS_TEXT_BUFFER_SIZE;
#else
inline constexpr size_t kTextBufferSize = 256 * 1024;
#endif

// A block of bytes that is not cleared when it is made: every byte is
// written before it is read, so a short file costs only what it uses.
struct Block {
  std::unique_ptr<char[]> bytes;
  size_t length = 0;
  char* data() const { return bytes.get(); }
  size_t size() const { return length; }
  bool empty() const { return length == 0; }
  char& operator[](size_t i) const { return bytes[i]; }
};

inline void Allocate(Block& block, size_t length) {
  block.bytes.reset(new char[length]);
  block.length = length;
}

struct TextReader {
  platform::FileHandle file;
  Block buffer;
  size_t pos = 0;
  size_t len = 0;
  bool started = false;  // the first block has been read
  bool end = false;      // nothing more comes from the file
  platform::DosError error = platform::kOk;  // the first read failure; it ends the file there
};

// Opens a file for reading.
platform::DosError OpenReader(platform::Disk& disk, std::string_view name, TextReader& reader);
// Reads the next block when the buffer is used up; false at the end of the file.
bool Refill(TextReader& reader);
// The next byte without taking it, or -1 at the end of the file.
inline int Peek(TextReader& reader) {
  return reader.pos < reader.len || Refill(reader) ? static_cast<unsigned char>(reader.buffer[reader.pos]) : -1;
}
// Takes the byte that Peek showed.
inline void Take(TextReader& reader) { ++reader.pos; }
// True when no byte is left or the next one is a Ctrl-Z.
inline bool AtEnd(TextReader& reader) {
  const int c = Peek(reader);
  return c < 0 || c == kCtrlZ;
}
// The first byte from `p` on that ends a line or the file (CR, LF, Ctrl-Z),
// or `end`. Most bytes are above all three, so eight bytes at a time are
// tested for any byte of 0x1A or below; the lowest such byte is then looked at.
inline const char* FindStop(const char* p, const char* end) {
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    constexpr uint64_t kBelow = kOnes * (kCtrlZ + 1);
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const uint64_t low = (word - kBelow) & ~word & kHighs;
      if (low == 0) {
        p += 8;
        continue;
      }
      const char* candidate = p + std::countr_zero(low) / 8;
      if (*candidate == '\r' || *candidate == '\n' || *candidate == kCtrlZ) return candidate;
      p = candidate + 1;  // a tab or another control byte inside the line
    }
  }
  for (; p < end; ++p) {
    const char c = *p;
    if (c == '\r' || c == '\n' || c == kCtrlZ) return p;
  }
  return end;
}

// Reads one line, keeping its first `capacity` bytes and skipping the rest and
// the line end. A Ctrl-Z stays unread. An empty file reads as one empty line.
void ReadLine(TextReader& reader, std::string& line, size_t capacity);
// Passes the rest of a line and its line end; a Ctrl-Z stays unread.
void SkipLine(TextReader& reader);
// A piece of the line being read: its bytes up to the line end or the end of
// the block, whichever comes first.
struct LinePiece {
  std::string_view bytes;  // a view of the buffer, good until the reader reads again
  bool last = false;       // the line and its line end are taken
};
// Reads the next piece of a line without a copy: a line that stands whole in
// the buffer comes in one piece, a longer one in a piece for every block it
// touches. A Ctrl-Z stays unread. An empty file reads as one empty line.
LinePiece ReadLinePiece(TextReader& reader);

struct TextWriter {
  platform::FileHandle file;
  Block buffer;  // kTextBufferSize bytes once the first text comes
  size_t used = 0;
  platform::DosError error = platform::kOk;  // the first write failure; later writes are dropped
};

// Writes what the buffer holds; the first write failure, if any.
platform::DosError Flush(TextWriter& writer);
// Appends text that does not fit the buffer's room: the buffer goes first.
void PutLong(TextWriter& writer, std::string_view text);
// Appends text; the buffer goes to the file whenever it fills.
inline void Put(TextWriter& writer, std::string_view text) {
  if (writer.used + text.size() < writer.buffer.size()) {
    CopyBytes(writer.buffer.data() + writer.used, text.data(), text.size());
    writer.used += text.size();
  } else {
    PutLong(writer, text);
  }
}
