#include "util/textio.h"

#include <algorithm>
#include <cstring>

namespace {

void Allocate(Block& block) {
  if (block.length != 0) return;
  block.bytes.reset(new char[kTextBufferSize]);
  block.length = kTextBufferSize;
}

}  // namespace

bool Refill(TextReader& r) {
  if (r.taken < r.filled) return true;
  while (!r.ended) {
    Allocate(r.block);
    size_t got = 0;
    if (const platform::DosError err = platform::Read(*r.file, r.block.bytes.get(), r.block.length, got); err != platform::kOk) {
      if (r.error == platform::kOk) r.reason = platform::Reason(err);
      r.error = err;
      got = 0;
    }
    r.taken = 0;
    r.filled = got;
    if (got == 0) {
      r.ended = true;
      return false;
    }
    // A Windows editor's byte order mark in front of the first line.
    if (!r.started) {
      r.started = true;
      if (got >= 3 && std::memcmp(r.block.bytes.get(), "\xEF\xBB\xBF", 3) == 0) r.taken = 3;
    }
    if (r.taken < r.filled) return true;
  }
  return false;
}

platform::DosError OpenReader(platform::Disk& disk, std::string_view name, TextReader& reader) {
  reader.name = name;
  return platform::Open(disk, name, platform::Access::kRead, reader.file);
}

platform::DosError OpenInputReader(platform::Disk& disk, std::string_view name, TextReader& reader) {
  reader.name = name;
  return platform::OpenInput(disk, name, reader.file);
}

platform::DosError CloseReader(TextReader& reader) { return platform::Close(reader.file); }

namespace {

// Passes one line and its line end, keeping up to `capacity` bytes of it in
// `line` when there is one.
void TakeLine(TextReader& r, std::string* line, size_t capacity) {
  for (;;) {
    const LinePiece piece = ReadLinePiece(r);
    if (line != nullptr && line->size() < capacity)
      line->append(piece.bytes.substr(0, capacity - line->size()));
    if (piece.last) return;
  }
}

}  // namespace

void ReadLine(TextReader& r, std::string& line, size_t capacity) {
  line.clear();
  TakeLine(r, &line, capacity);
}

void SkipLine(TextReader& r) { TakeLine(r, nullptr, 0); }

LinePiece ReadLinePiece(TextReader& r) {
  const std::string_view window = Window(r);
  if (window.empty()) return {{}, true};
  const char* const start = window.data();
  const char* const end = start + window.size();
  const LineScan scan = ScanLine(start, end);
  const std::string_view bytes(start, static_cast<size_t>(scan.stop - start));
  if (StandsWhole(scan, end)) {
    Consume(r, bytes.size() + LineEndLength(scan.stop));
    return {bytes, true};
  }
  Consume(r, bytes.size());
  if (scan.stop == end) return {bytes, false};
  // A CR last in the window may have its LF first in the next block.
  // Looking there reads a block over the view, so the bytes before the CR go
  // out first and the CR is taken on the next call, with nothing in front.
  if (!bytes.empty()) return {bytes, false};
  Take(r);
  if (Peek(r) == '\n') Take(r);
  return {{}, true};
}

platform::DosError CreateWriter(platform::Disk& disk, std::string_view name, TextWriter& writer, Writing writing) {
  writer.name = name;
  writer.dry = writing == Writing::kNothing;
  if (writer.dry) return platform::JudgeReplacement(disk, name);
  return platform::CreateReplacement(disk, name, writer.file);
}

platform::DosError SealWriter(TextWriter& writer, platform::FileHandle& sealed, bool& write_failed) {
  write_failed = false;
  if (const platform::DosError err = Flush(writer); err != platform::kOk) {
    write_failed = true;
    writer.file.reset();
    return err;
  }
  if (writer.dry) return platform::kOk;
  if (const platform::DosError err = platform::SealReplacement(writer.file, platform::Sealing::kStarted); err != platform::kOk) return err;
  sealed = std::move(writer.file);
  return platform::kOk;
}

platform::DosError Flush(TextWriter& w) {
  if (w.error == platform::kOk && w.used > 0 && !w.dry) {
    w.error = platform::Write(*w.file, w.block.bytes.get(), w.used);
    if (w.error != platform::kOk) w.reason = platform::Reason(w.error);
  }
  w.used = 0;
  return w.error;
}

std::span<char> MakeRoom(TextWriter& w, size_t need) {
  Allocate(w.block);
  if (w.block.length - w.used < need) (void)Flush(w);  // a failure stays in the writer
  return {w.block.bytes.get() + w.used, w.block.length - w.used};
}

void PutLong(TextWriter& w, std::string_view text) {
  Allocate(w.block);
  if (Flush(w) != platform::kOk) return;
  if (text.size() > w.block.length) {
    if (!w.dry) w.error = platform::Write(*w.file, text.data(), text.size());
    return;
  }
  std::memcpy(w.block.bytes.get(), text.data(), text.size());
  w.used = text.size();
}
