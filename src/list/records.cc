#include "list/records.h"

#include <algorithm>
#include <cstring>

#include "screen/colour_codes.h"
#include "screen/cp437.h"
#include "list/utf8_names.h"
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

// Writes the code page 437 name at `to`: ASCII a-z in upper case, every
// byte the board would act on made "_". Returns the end of the name.
char* PutCp437Name(char* to, std::string_view name, size_t readable) {
  const size_t n = name.size();
  const char* const from = name.data();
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

// The name as code page 437 bytes: a UTF-8 name written into `converted`
// (kNameCapacity bytes), any other name as it is.
std::string_view AsCp437(std::string_view name, char* converted) {
  bool high = false;
  for (const char c : name) high |= static_cast<unsigned char>(c) > 0x7F;
  if (!high) return name;
  const std::string_view text = name.size() == kNameCapacity ? WithoutCutCharacter(name) : name;
  if (!IsUtf8Text(text)) return name;
  return {converted, Utf8AsCp437(text, converted)};
}

}  // namespace

void AppendShownText(std::string_view name, std::string& out) {
  char converted[kNameCapacity];
  const std::string_view text = AsCp437(name, converted);
  const size_t at = out.size();
  out.resize(at + text.size() + kShownNameSlack);
  PutCp437Name(out.data() + at, text, text.size());
  out.resize(at + text.size());
}

char* PutAnyShownName(char* out, std::string_view name, size_t readable) {
  char converted[kNameCapacity];
  const std::string_view text = AsCp437(name, converted);
  if (text.data() == converted) readable = text.size();
  static constexpr char kBlanks[kNameWidth + 1] = "            ";
  CopyBytes(out, kBlanks, kNameWidth);
  return PutCp437Name(out + (kNameWidth - std::min(text.size(), kNameWidth)), text, readable);
}

namespace {

// The bare name of a line that does not stand whole in the window, read
// piece by piece: until a separator comes, what is kept starts at the line's
// start, two bytes more, as its first two may be a drive; the name's end is
// kept as it goes by.
void ReadLongName(TextReader& reader, NameScratch& scratch, UploadName& upload) {
  std::string& head = scratch.head;
  std::string& tail = scratch.tail;
  head.clear();
  tail.clear();
  bool from_start = true;
  size_t length = 0;  // the bytes from the last separator on
  for (;;) {
    const LinePiece piece = ReadLinePiece(reader);
    const char* const begin = piece.bytes.data();
    const LineScan scan = ScanLine(begin, begin + piece.bytes.size());
    std::string_view bytes = piece.bytes;
    if (scan.name_start != begin) {
      head.clear();
      tail.clear();
      length = 0;
      from_start = false;
      bytes.remove_prefix(static_cast<size_t>(scan.name_start - begin));
    }
    const size_t room = kNameCapacity + (from_start ? 2 : 0);
    if (head.size() < room) head.append(bytes.substr(0, room - head.size()));
    length += bytes.size();
    tail.append(bytes.substr(bytes.size() - std::min(bytes.size(), kNameTailCapacity)));
    if (tail.size() > 2 * kNameTailCapacity) tail.erase(0, tail.size() - kNameTailCapacity);
    if (piece.last) break;
  }
  const std::string_view kept = head;
  upload.bytes = from_start ? ExtractName(kept) : kept.substr(0, kNameCapacity);
  length -= static_cast<size_t>(upload.bytes.data() - kept.data());  // a drive in front
  const std::string_view end = tail;
  upload.tail = length > kNameCapacity ? end.substr(end.size() - kNameTailCapacity) : std::string_view();
  upload.readable = upload.bytes.size();
}

}  // namespace

bool ReadUploadName(TextReader& reader, NameScratch& scratch, UploadName& upload) {
  // At the end this reads one empty line more, which is no upload either.
  for (;; ++scratch.lines) {
    const std::string_view window = Window(reader);
    const char* const start = window.data();
    const char* const end = start + window.size();
    const LineScan scan = ScanLine(start, end);
    if (StandsWhole(scan, end)) {
      upload.bytes = BareName(start, scan);
      upload.tail = BareNameTail(start, scan);
      upload.readable = static_cast<size_t>(end - upload.bytes.data());
      Consume(reader, static_cast<size_t>(scan.stop - start) + LineEndLength(scan.stop));
    } else {
      ReadLongName(reader, scratch, upload);
      if (ReadError(reader) != platform::kOk) return false;
    }
    if (IsUpload(upload.bytes)) {
      ++scratch.lines;
      return true;
    }
    if (AtEnd(reader)) return false;
  }
}
