#include "util/textio.h"

#include <algorithm>

namespace {

constexpr size_t kBufferSize = 64 * 1024;

bool Fill(TextReader& r) {
  if (r.pos < r.len) return true;
  if (r.end) return false;
  if (r.buffer.empty()) r.buffer.resize(kBufferSize);
  size_t got = 0;
  if (const int err = platform::Read(r.file, r.buffer.data(), r.buffer.size(), got); err != platform::kOk) {
    r.error = err;
    got = 0;
  }
  r.pos = 0;
  r.len = got;
  if (got == 0) r.end = true;
  return got > 0;
}

}  // namespace

int OpenReader(platform::Disk& disk, std::string_view name, TextReader& reader) {
  return platform::Open(disk, name, platform::Access::kRead, reader.file);
}

int Peek(TextReader& r) { return Fill(r) ? static_cast<unsigned char>(r.buffer[r.pos]) : -1; }

bool AtEnd(TextReader& r) {
  const int c = Peek(r);
  return c < 0 || c == kCtrlZ;
}

void ReadLine(TextReader& r, std::string& line, size_t capacity) {
  line.clear();
  while (Fill(r)) {
    const char* data = r.buffer.data();
    size_t i = r.pos;
    while (i < r.len && data[i] != '\r' && data[i] != '\n' && data[i] != kCtrlZ) ++i;
    if (line.size() < capacity) line.append(data + r.pos, std::min(i - r.pos, capacity - line.size()));
    r.pos = i;
    if (i == r.len) continue;
    if (data[i] == kCtrlZ) return;
    ++r.pos;
    if (data[i] == '\r' && Peek(r) == '\n') Take(r);
    return;
  }
}

void Put(TextWriter& w, std::string_view text) {
  if (w.error != 0) return;
  w.buffer.append(text);
  if (w.buffer.size() >= kBufferSize) Flush(w);
}

int Flush(TextWriter& w) {
  if (w.error == 0 && !w.buffer.empty()) w.error = platform::Write(w.file, w.buffer.data(), w.buffer.size());
  w.buffer.clear();
  return w.error;
}
