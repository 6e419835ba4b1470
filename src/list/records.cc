#include "list/records.h"

#include <algorithm>
#include <cstring>

#include "screen/colour_codes.h"
#include "screen/cp437.h"
#include "util/bytes.h"

namespace {

// True for the bytes a name may not show as they are: below the blank, DEL
// and "@". Upper-casing moves no byte into or out of these.
constexpr bool IsSuspect(unsigned char c) { return c < 0x20 || c == 0x7F || c == colour_code::kStart; }

// Writes "_" over every byte of the written name `to` that the board would
// act on, judged on the bytes it was made `from`.
void DisarmName(const char* from, char* to, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(from[i]);
    if (c < 0x20 || c == 0x7F || (c == colour_code::kStart && colour_code::MayActAsCode({from + i, n - i})))
      to[i] = '_';
  }
}


}  // namespace

char* PutAnyShownName(char* out, std::string_view name, size_t readable) {
  const size_t n = name.size();
  const size_t pad = kNameWidth - std::min(n, kNameWidth);
  static constexpr char kBlanks[kNameWidth + 1] = "            ";
  CopyBytes(out, kBlanks, kNameWidth);
  const char* const from = name.data();
  char* const to = out + pad;
  bool suspects = false;
#if defined(__SSE2__)
  // Whole vectors, the last one over the one before it where the name is no
  // multiple of sixteen: upper-casing a byte twice changes nothing.
  if (n <= 16 && readable >= 16) {
    suspects = (PutUpperVector(from, to) & ((1u << n) - 1)) != 0;
  } else if (n > 16) {
    for (size_t i = 0;; i += 16) {
      const size_t at = std::min(i, n - 16);
      suspects |= PutUpperVector(from + at, to + at) != 0;
      if (at == n - 16) break;
    }
  } else
#endif
  {
    static_cast<void>(readable);
    for (size_t i = 0; i < n; ++i) {
      to[i] = AsciiUpper(from[i]);
      suspects |= IsSuspect(static_cast<unsigned char>(from[i]));
    }
  }
  if (suspects) DisarmName(from, to, n);
  return to + n;
}

void MakeEntry(std::string_view line, const Config& config, UploadRecord& record) {
  MakeEntryOfName(ExtractName(line), config, record);
}

void MakeEntryOfName(std::string_view name, const Config& config, UploadRecord& record) {
  const std::string& k1 = config.Klor1;
  std::string& entry = record.Entry;
  entry.clear();
  entry.append(k1).append("[").append(config.Klor3);
  const size_t at = entry.size();
  entry.resize(at + ShownWidth(name.size()) + kShownNameSlack);
  char* const end = PutShownName(entry.data() + at, name, name.size());
  entry.resize(static_cast<size_t>(end - entry.data()));
  entry.append(k1).append("]");
}

namespace {

// The bare name of a line that does not stand whole in the window, read
// piece by piece: until a separator comes, what is kept starts at the line's
// start, two bytes more, as its first two may be a drive.
std::string_view ReadLongName(TextReader& reader, std::string& scratch) {
  scratch.clear();
  bool from_start = true;
  for (;;) {
    const LinePiece piece = ReadLinePiece(reader);
    const char* const begin = piece.bytes.data();
    const LineScan scan = ScanLine(begin, begin + piece.bytes.size());
    std::string_view bytes = piece.bytes;
    if (scan.name_start != begin) {
      scratch.clear();
      from_start = false;
      bytes.remove_prefix(static_cast<size_t>(scan.name_start - begin));
    }
    const size_t room = kNameCapacity + (from_start ? 2 : 0);
    if (scratch.size() < room) scratch.append(bytes.substr(0, room - scratch.size()));
    if (piece.last) break;
  }
  const std::string_view kept = scratch;
  return from_start ? ExtractName(kept) : kept.substr(0, kNameCapacity);
}

}  // namespace

bool ReadUploadName(TextReader& reader, std::string& scratch, UploadName& upload) {
  // At the end this reads one empty line more, which is no upload either.
  for (;;) {
    const std::string_view window = Window(reader);
    const char* const start = window.data();
    const char* const end = start + window.size();
    const LineScan scan = ScanLine(start, end);
    if (StandsWhole(scan, end)) {
      upload.bytes = BareName(start, scan);
      upload.readable = static_cast<size_t>(end - upload.bytes.data());
      Consume(reader, static_cast<size_t>(scan.stop - start) + LineEndLength(scan.stop));
    } else {
      upload.bytes = ReadLongName(reader, scratch);
      upload.readable = upload.bytes.size();
      if (ReadError(reader) != platform::kOk) return false;
    }
    if (IsUpload(upload.bytes)) return true;
    if (AtEnd(reader)) return false;
  }
}
