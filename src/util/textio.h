// Text files of the board, read and written through blocks.
// A line ends at CR, CR LF or a lone LF; a Ctrl-Z ends the file; a UTF-8 byte
// order mark at the very start is passed over. The reader and the writer own
// their blocks: a reader shows a window of what it has read and is told how
// much of it was taken; a writer gives room and is told how much was filled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "util/bytes.h"
#include "util/ending.h"
#include "util/scan.h"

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
};

// A text file being read. Its fields are the reader's own: use the functions.
struct TextReader {
  platform::FileHandle file;
  Block block;
  size_t taken = 0;       // bytes of the block consumed
  size_t filled = 0;      // bytes of the block read from the file
  bool started = false;   // the first block has been read
  bool ended = false;     // nothing more comes from the file
  platform::DosError error = platform::kOk;  // the first read failure; it ends the file there
  std::string name;                          // as opened, to name it when it fails
  std::string reason;                        // the system's words for `error`
};

// Opens a file for reading (platform::Open).
platform::DosError OpenReader(platform::Disk& disk, std::string_view name, TextReader& reader);
// Opens a work file of the list directory (platform::OpenInput).
platform::DosError OpenInputReader(platform::Disk& disk, std::string_view name, TextReader& reader);
// Closes the file read; the error of the close, if any.
platform::DosError CloseReader(TextReader& reader);
// The first read failure, kOk while there is none.
inline platform::DosError ReadError(const TextReader& reader) { return reader.error; }
// The end of a run whose reading failed (ReadError), at `location`.
inline Ending ReadFailure(const TextReader& reader, uint32_t location) {
  return RuntimeError(reader.error, location, reader.name, reader.reason);
}

// Reads the next block when the window is used up; false at the end of the file.
bool Refill(TextReader& reader);
// The bytes read and not yet consumed, the next block read first when none
// are left; empty only at the end of the file. Good until the next Refill.
inline std::string_view Window(TextReader& reader) {
  if (reader.taken == reader.filled && !Refill(reader)) return {};
  return {reader.block.bytes.get() + reader.taken, reader.filled - reader.taken};
}
// Takes the first `n` bytes of the window.
inline void Consume(TextReader& reader, size_t n) { reader.taken += n; }
// The next byte without taking it, or -1 at the end of the file.
inline int Peek(TextReader& reader) {
  const std::string_view window = Window(reader);
  return window.empty() ? -1 : static_cast<unsigned char>(window[0]);
}
// Takes the byte that Peek showed.
inline void Take(TextReader& reader) { Consume(reader, 1); }
// True when no byte is left or the next one is a Ctrl-Z.
inline bool AtEnd(TextReader& reader) {
  const int c = Peek(reader);
  return c < 0 || c == kCtrlZ;
}

// Reads one line, keeping its first `capacity` bytes and skipping the rest and
// the line end. A Ctrl-Z stays unread. An empty file reads as one empty line.
void ReadLine(TextReader& reader, std::string& line, size_t capacity);
// Passes the rest of a line and its line end; a Ctrl-Z stays unread.
void SkipLine(TextReader& reader);
// A piece of the line being read: its bytes up to the line end or the end of
// the window, whichever comes first.
struct LinePiece {
  std::string_view bytes;  // a view of the window, good until the reader reads again
  bool last = false;       // the line and its line end are taken
};
// Reads the next piece of a line without a copy: a line that stands whole in
// the window comes in one piece, a longer one in a piece for every block it
// touches. A Ctrl-Z stays unread. An empty file reads as one empty line.
LinePiece ReadLinePiece(TextReader& reader);

// A text file being written. Its fields are the writer's own: use the functions.
struct TextWriter {
  platform::FileHandle file;
  Block block;       // kTextBufferSize bytes once the first text comes
  size_t used = 0;   // bytes of the block filled and not yet written
  platform::DosError error = platform::kOk;  // the first write failure; later writes are dropped
  bool dry = false;  // a dry run's: no file, what the block holds is dropped
  std::string name;                          // as created, to name it when it fails
  std::string reason;                        // the system's words for `error`
};

// Whether a stage makes its files, or is a dry run that only judges them.
enum class Writing { kFiles, kNothing };

// Creates the file as a replacement of `name` (platform::CreateReplacement);
// a dry run's writer creates nothing and answers as the creation would
// (platform::JudgeReplacement).
platform::DosError CreateWriter(platform::Disk& disk, std::string_view name, TextWriter& writer,
                                Writing writing = Writing::kFiles);
// Writes what the block holds, then makes the replacement whole, its data on
// its way to the disk (platform::Sealing::kStarted), and hands it over as
// `sealed`: platform::WaitSealed, or its placing, waits for the data. Returns kOk, or the first
// write failure (`write_failed` set) or the seal's error; on a failure the
// replacement is released. A dry run's writer seals nothing and hands over
// no file.
platform::DosError SealWriter(TextWriter& writer, platform::FileHandle& sealed, bool& write_failed);
// The first write failure, kOk while there is none.
inline platform::DosError WriteError(const TextWriter& writer) { return writer.error; }
// The end of a run whose writing failed (WriteError), at `location`.
inline Ending WriteFailure(const TextWriter& writer, uint32_t location) {
  return RuntimeError(writer.error, location, writer.name, writer.reason);
}

// Writes what the block holds; the first write failure, if any.
platform::DosError Flush(TextWriter& writer);
// Room for at least `need` bytes (at most kTextBufferSize): what the block
// holds goes to the file first when less is left. Good until the next call.
std::span<char> MakeRoom(TextWriter& writer, size_t need);
// Room for at least `need` bytes, in the block as it stands when it has them.
inline std::span<char> Room(TextWriter& writer, size_t need) {
  if (writer.block.length - writer.used >= need && writer.block.length != 0)
    return {writer.block.bytes.get() + writer.used, writer.block.length - writer.used};
  return MakeRoom(writer, need);
}
// The first `n` bytes of the room are filled.
inline void Commit(TextWriter& writer, size_t n) { writer.used += n; }
// Appends text that does not fit the block's room: the block goes first.
void PutLong(TextWriter& writer, std::string_view text);
// Appends text; the block goes to the file whenever it fills.
inline void Put(TextWriter& writer, std::string_view text) {
  if (writer.used + text.size() < writer.block.length) {
    CopyBytes(writer.block.bytes.get() + writer.used, text.data(), text.size());
    writer.used += text.size();
  } else {
    PutLong(writer, text);
  }
}
