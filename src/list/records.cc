#include "list/records.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "util/bytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Bytes of a word that equal `c`: the high bit of each such byte set, and no
// other bit, whatever the bytes around it hold.
constexpr uint64_t kSevenBits = 0x7F7F7F7F7F7F7F7Fu;
uint64_t BytesOf(uint64_t word, unsigned char c) {
  const uint64_t x = word ^ (0x0101010101010101u * c);
  return ~(((x & kSevenBits) + kSevenBits) | x | kSevenBits);
}

// Where the bytes after the last "\\" or "/" start: 0 when there is none.
// The name is short and stands last, so the search goes from the end, eight
// bytes at a time. Word-wise ExtractName took 77 instructions a line on the
// 1,000,000-upload board of scripts/bench.sh, against 133 byte by byte.
size_t AfterLastSeparator(std::string_view bytes) {
  const char* const begin = bytes.data();
  const char* end = begin + bytes.size();
  while (end - begin >= 8) {
    uint64_t word;
    std::memcpy(&word, end - 8, sizeof word);
    if (const uint64_t found = BytesOf(word, '\\') | BytesOf(word, '/'); found != 0) {
      const int last = std::endian::native == std::endian::little ? 7 - std::countl_zero(found) / 8
                                                                   : 7 - std::countr_zero(found) / 8;
      return static_cast<size_t>(end - 8 + last + 1 - begin);
    }
    end -= 8;
  }
  while (end > begin && end[-1] != '\\' && end[-1] != '/') --end;
  return static_cast<size_t>(end - begin);
}

// Stores one word of the name with ASCII a-z made A-Z (every other byte,
// CP437's letters above 0x7F included, stays as it is), and tells whether it
// holds a byte below the blank, a DEL or an "@": the bytes a name may not show
// as they are. Upper-casing moves no byte into or out of these. Both tests
// share the low seven bits of each byte and the high bit that rules out bytes
// above 0x7F: 77 instructions a name here on the 1,000,000-upload board of
// scripts/bench.sh, against 91 with a test of its own per kind of byte. Every
// byte is loaded from the line and never from the cell being written: a load
// over fresh small stores waits for them.
template <typename Word>
Word PutUpperWord(const char* from, char* entry) {
  constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;  // 0x01 in every byte
  constexpr Word kHighs = kOnes * 0x80;
  Word word;
  std::memcpy(&word, from, sizeof word);
  const Word seven = word & static_cast<Word>(kOnes * 0x7F);
  const Word ascii = static_cast<Word>(~word & kHighs);
  // The high bit of a byte of seven bits is set by adding 0x01 only to DEL,
  // by adding 0x60 from the blank on, and by adding 0x7F to anything but 0.
  const Word suspects = static_cast<Word>(
      (static_cast<Word>(seven + kOnes) |
       static_cast<Word>(~(static_cast<Word>(seven + kOnes * 0x60) & static_cast<Word>((seven ^ (kOnes * '@')) + kOnes * 0x7F)))) &
      ascii);
  const Word from_a = static_cast<Word>(seven + kOnes * 0x1F);  // high bit set from 'a' (0x61) on
  const Word past_z = static_cast<Word>(seven + kOnes * 0x05);  // high bit set past 'z' (0x7A)
  word ^= static_cast<Word>((from_a & ~past_z & ascii) >> 2);
  std::memcpy(entry, &word, sizeof word);
  return suspects;
}

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }

// Writes "_" over every byte of the stored name that the board would act on:
// a control byte, DEL, and the "@" of "@X" and two hexadecimal digits, which
// the name spells in either case. Looks at the name, never at the cell.
void DisarmName(const char* from, char* name, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const auto c = static_cast<unsigned char>(from[i]);
    if (c < 0x20 || c == 0x7F ||
        (c == '@' && n - i > 3 && (from[i + 1] | 0x20) == 'x' && IsHexDigit(from[i + 2]) && IsHexDigit(from[i + 3])))
      name[i] = '_';
  }
}

// The line end of the line at `start` (FindStop), and in `name_start` where
// the bytes after its last separator start when it has one. With SSE2, 16
// bytes are looked at for both at once: on the 1,000,000-upload board of
// scripts/bench.sh ReadUploadName took 122 instructions a line against 192 by
// FindStop and ExtractName's word-wise search (the name_start it leaves at
// `start` is looked for again there, for the drive too). An end too near for
// 16 bytes is left to FindStop.
const char* FindLineEnd(const char* start, const char* end, const char*& name_start) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n'), ctrl_z = _mm_set1_epi8(kCtrlZ);
  const __m128i backslash = _mm_set1_epi8('\\'), slash = _mm_set1_epi8('/');
  for (const char* p = start; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const auto stops = static_cast<unsigned>(_mm_movemask_epi8(
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)), _mm_cmpeq_epi8(v, ctrl_z))));
    auto separators = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, slash))));
    if (stops != 0) separators &= (1u << std::countr_zero(stops)) - 1;
    if (separators != 0) name_start = p + 32 - std::countl_zero(separators);
    if (stops != 0) return p + std::countr_zero(stops);
  }
  name_start = start;  // the last bytes may hold a later separator
  return FindStop(start, end);
#else
  static_cast<void>(name_start);
  return FindStop(start, end);
#endif
}

}  // namespace

std::string_view ExtractName(std::string_view line) {
  if (line.size() >= 2 && line[1] == ':' && ((line[0] | 0x20) >= 'a' && (line[0] | 0x20) <= 'z')) line.remove_prefix(2);
  return line.substr(AfterLastSeparator(line));
}

void MakeEntry(std::string_view line, const Config& config, UploadRecord& record) {
  MakeEntryOfName(ExtractName(line).substr(0, kNameCapacity), config, record);
}

char* PutShownNameByWords(char* out, std::string_view name) {
  const size_t n = name.size();
  const size_t pad = n < kNameWidth ? kNameWidth - n : 0;
  if (pad != 0) {
    static constexpr char kBlanks[kNameWidth + 1] = "            ";
    static_assert(kNameWidth == 12);
    CopyBytes(out, kBlanks, kNameWidth);
  }
  // Whole words cover the name; the last may go over the one before it, and
  // upper-casing a byte twice changes nothing.
  const char* const from = name.data();
  char* const e = out + pad;
  uint64_t suspects = 0;
  if (n >= 8 && n <= 16) {  // most names: two words, the second over the first
    suspects = PutUpperWord<uint64_t>(from, e) | PutUpperWord<uint64_t>(from + n - 8, e + n - 8);
  } else if (n > 16) {
    for (size_t i = 0;; i += 8) {
      const size_t at = std::min(i, n - 8);
      suspects |= PutUpperWord<uint64_t>(from + at, e + at);
      if (at == n - 8) break;
    }
  } else if (n >= 4) {
    suspects = PutUpperWord<uint32_t>(from, e) | PutUpperWord<uint32_t>(from + n - 4, e + n - 4);
  } else {
    for (size_t i = 0; i < n; ++i) suspects |= PutUpperWord<uint8_t>(from + i, e + i);
  }
  if (suspects != 0) DisarmName(from, e, n);
  return e + n;
}

void MakeEntryOfName(std::string_view name, const Config& config, UploadRecord& record) {
  const std::string& k1 = config.Klor1;
  const std::string& k3 = config.Klor3;
  std::string& entry = record.Entry;
  entry.resize(2 * k1.size() + k3.size() + ShownWidth(name.size()) + 2);
  char* out = entry.data();
  auto put = [&out](std::string_view piece) {
    CopyBytes(out, piece.data(), piece.size());
    out += piece.size();
  };
  put(k1);
  *out++ = '[';
  put(k3);
  out = PutShownNameByWords(out, name);
  put(k1);
  *out = ']';
}

bool IsUpload(std::string_view name) {
  // From the end: a name's last byte is a visible one nearly always.
  for (size_t i = name.size(); i-- > 0;)
    if (static_cast<unsigned char>(name[i]) > 0x20) return true;
  return false;
}

std::string_view ReadName(TextReader& reader, std::string& scratch) {
  LinePiece piece = ReadLinePiece(reader);
  if (piece.last) return ExtractName(piece.bytes).substr(0, kNameCapacity);
  // Until a separator comes, what is kept starts at the line's start: two
  // more bytes, as its first two may be a drive.
  scratch.clear();
  bool from_start = true;
  for (;;) {
    std::string_view bytes = piece.bytes;
    if (const size_t start = AfterLastSeparator(bytes); start != 0) {
      scratch.clear();
      from_start = false;
      bytes.remove_prefix(start);
    }
    const size_t room = kNameCapacity + (from_start ? 2 : 0);
    if (scratch.size() < room) scratch.append(bytes.substr(0, room - scratch.size()));
    if (piece.last) break;
    piece = ReadLinePiece(reader);
  }
  const std::string_view kept = scratch;
  return (from_start ? ExtractName(kept) : kept).substr(0, kNameCapacity);
}

bool ReadUploadName(TextReader& reader, std::string& scratch, UploadName& upload) {
  std::string_view& name = upload.bytes;
  // At the end this reads one empty line more, which is no upload either.
  for (;;) {
    // A line that stands whole in the buffer, its line end too, is cut from
    // it in place; ReadName takes the others, piece by piece.
    const char* const data = reader.buffer.data();
    const char* const start = data + reader.pos;
    const char* const end = data + reader.len;
    const char* name_start = start;
    const char* const stop = FindLineEnd(start, end, name_start);
    if (stop != end && (*stop != '\r' || stop + 1 != end)) {
      reader.pos = static_cast<size_t>(stop - data);
      if (*stop != kCtrlZ) reader.pos += *stop == '\r' && stop[1] == '\n' ? 2 : 1;
      const std::string_view line(name_start, static_cast<size_t>(stop - name_start));
      name = (name_start == start ? ExtractName(line) : line).substr(0, kNameCapacity);
      upload.spare = end - name.data() >= 16;
    } else {
      name = ReadName(reader, scratch);
      upload.spare = false;
      if (reader.error != platform::kOk) return false;
    }
    if (IsUpload(name)) return true;
    if (AtEnd(reader)) return false;
  }
}

