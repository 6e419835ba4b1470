#include "util/textio.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

bool Refill(TextReader& r) {
  if (r.pos < r.len) return true;
  while (!r.end) {
    if (r.buffer.empty()) Allocate(r.buffer, kTextBufferSize);
    size_t got = 0;
    if (const platform::DosError err = platform::Read(*r.file, r.buffer.data(), r.buffer.size(), got); err != platform::kOk) {
      r.error = err;
      got = 0;
    }
    r.pos = 0;
    r.len = got;
    if (got == 0) {
      r.end = true;
      return false;
    }
    // A Windows editor's byte order mark in front of the first line.
    if (!r.started) {
      r.started = true;
      if (got >= 3 && std::memcmp(r.buffer.data(), "\xEF\xBB\xBF", 3) == 0) r.pos = 3;
    }
    if (r.pos < r.len) return true;
  }
  return false;
}

platform::DosError OpenReader(platform::Disk& disk, std::string_view name, TextReader& reader) {
  return platform::Open(disk, name, platform::Access::kRead, reader.file);
}

namespace {

// Passes one line and its line end, keeping up to `capacity` bytes of it in
// `line` when there is one.
void TakeLine(TextReader& r, std::string* line, size_t capacity) {
  // An empty line, or the end of one whose word was taken already.
  if (r.len - r.pos >= 2 && r.buffer[r.pos] == '\r' && r.buffer[r.pos + 1] == '\n') {
    r.pos += 2;
    return;
  }
  while (r.pos < r.len || Refill(r)) {
    const char* data = r.buffer.data();
    const char* stop = FindStop(data + r.pos, data + r.len);
    const size_t i = static_cast<size_t>(stop - data);
    if (line != nullptr && line->size() < capacity)
      line->append(data + r.pos, std::min(i - r.pos, capacity - line->size()));
    r.pos = i;
    if (i == r.len) continue;
    if (*stop == kCtrlZ) return;
    ++r.pos;
    if (*stop == '\r' && Peek(r) == '\n') Take(r);
    return;
  }
}

}  // namespace

void ReadLine(TextReader& r, std::string& line, size_t capacity) {
  line.clear();
  TakeLine(r, &line, capacity);
}

void SkipLine(TextReader& r) { TakeLine(r, nullptr, 0); }

LinePiece ReadLinePiece(TextReader& r) {
  if (r.pos == r.len && !Refill(r)) return {{}, true};
  const char* data = r.buffer.data();
  const char* start = data + r.pos;
  const char* end = data + r.len;
  const char* stop = FindStop(start, end);
  const std::string_view bytes(start, static_cast<size_t>(stop - start));
  if (stop == end) {
    r.pos = r.len;
    return {bytes, false};
  }
  if (*stop == '\r' && stop + 1 == end) {
    // A CR last in the block may have its LF first in the next one. Looking
    // there reads a block over the view, so the bytes before the CR go out
    // first and the CR is taken on the next call, with nothing in front of it.
    r.pos = static_cast<size_t>(stop - data);
    if (stop != start) return {bytes, false};
    Take(r);
    if (Peek(r) == '\n') Take(r);
    return {{}, true};
  }
  r.pos = static_cast<size_t>(stop - data);
  if (*stop != kCtrlZ) r.pos += *stop == '\r' && stop[1] == '\n' ? 2 : 1;
  return {bytes, true};
}

platform::DosError Flush(TextWriter& w) {
  if (w.error == platform::kOk && w.used > 0) w.error = platform::Write(*w.file, w.buffer.data(), w.used);
  w.used = 0;
  return w.error;
}

void PutLong(TextWriter& w, std::string_view text) {
  if (w.buffer.empty()) Allocate(w.buffer, kTextBufferSize);
  if (Flush(w) != platform::kOk) return;
  if (text.size() > w.buffer.size()) {
    w.error = platform::Write(*w.file, text.data(), text.size());
    return;
  }
  std::memcpy(w.buffer.data(), text.data(), text.size());
  w.used = text.size();
}
