// Upload records: each line of FILES.<n> becomes one cell of the list.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "settings/config.h"
#include "util/textio.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A bare name keeps its first 255 characters, however long its line.
inline constexpr size_t kNameCapacity = 255;
// Names shorter than this are right-aligned with blanks.
inline constexpr size_t kNameWidth = 12;

struct UploadRecord {
  std::string Entry;        // the list cell: Klor1 "[" Klor3 name Klor1 "]"
};

// The bare file name of a FILES line: a drive (a letter and ":") in front
// dropped, then everything up to the last "\\" or "/". A line with neither
// is a name already.
std::string_view ExtractName(std::string_view line);

// Writes the name as its cell shows it at `out`: the bare name (at most 255
// characters) upper case, right-aligned with blanks in 12 columns, every byte
// the board would act on made "_" (see MakeEntry). Returns the end of what it
// wrote, ShownWidth(name.size()) bytes.
char* PutShownNameByWords(char* out, std::string_view name);
// The columns PutShownName writes for a name of `size` characters.
inline size_t ShownWidth(size_t size) { return size < kNameWidth ? kNameWidth : size; }

// Fills the record's Entry from one line: the bare name (its first 255
// characters) upper case, right-aligned in 12 columns, between the brackets.
// The name acts on nothing: a control byte, DEL, and the "@" that would begin
// a colour code ("@X" and two hexadecimal digits, "@x1e" too) show as "_".
void MakeEntry(std::string_view line, const Config& config, UploadRecord& record);
// The same from the bare name itself.
void MakeEntryOfName(std::string_view name, const Config& config, UploadRecord& record);

// Reads one line of FILES.<n> and gives its bare name (the first 255
// characters), by the rules of ExtractName on the whole line. A line longer
// than the read block is never held whole: only what follows the last
// separator so far is kept. The view is good until the reader or `scratch`
// is used again.
std::string_view ReadName(TextReader& reader, std::string& scratch);

// True when a bare name holds a byte above the blank: a line without one (an
// empty line, blanks, a path ending in a separator) is no upload.
bool IsUpload(std::string_view name);

// A bare name as ReadUploadName gives it.
struct UploadName {
  std::string_view bytes;  // the bare name, its first 255 characters
  bool spare = false;      // 16 bytes from its start may be read: the name and what follows it in the buffer
};
// Reads lines up to the next upload and gives its bare name (the first 255
// characters); false when the file (or a read failure, in reader.error) ends
// first. The name is good until the reader or `scratch` is used again.
bool ReadUploadName(TextReader& reader, std::string& scratch, UploadName& name);

// How many bytes from `p` on are looked at by CutPlainLine.
inline constexpr size_t kPlainLineLook = 48;
// The bare name of the line at `p` when it is a plain upload line, as the
// board writes them: its line end (CR, LF or CR LF) in the next 32 bytes
// with no other byte up to Ctrl-Z in front of it, a separator in front of
// the name, and a name whose last byte is above the blank. Gives the name
// in `name` (16 bytes from its start may be read) and returns how many bytes
// the line takes with its line end; 0 for any other line, which is left to
// ReadUploadName. kPlainLineLook bytes from `p` must be there. Both 16-byte
// halves are looked at with SSE2 for the line end and the separators at
// once.
inline size_t CutPlainLine(const char* p, std::string_view& name) {
#if defined(__SSE2__)
  auto mask = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  // Every byte up to Ctrl-Z (0x1A) stops the look: the bytes moved by 0x80
  // and compared signed (206 million instructions for the 1,000,000-upload
  // run of scripts/bench.sh against 213 with a compare each for CR, LF and
  // Ctrl-Z). A tab or another control byte before the line end leaves the
  // line to ReadUploadName.
  auto stops = [](__m128i v) {
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmplt_epi8(_mm_xor_si128(v, _mm_set1_epi8(-128)), _mm_set1_epi8(kCtrlZ + 1 - 128))));
  };
  auto separators = [&mask](__m128i v) {
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(mask(v, '\\'), mask(v, '/'))));
  };
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  const uint32_t ends = stops(low) | stops(high) << 16;
  if (ends == 0) return 0;
  const int end = std::countr_zero(ends);
  const uint32_t before = (separators(low) | separators(high) << 16) & ((1u << end) - 1);
  if (before == 0) return 0;
  const int start = 32 - std::countl_zero(before);
  if (start == end || (p[end] != '\r' && p[end] != '\n') || static_cast<unsigned char>(p[end - 1]) <= 0x20) return 0;
  name = std::string_view(p + start, static_cast<size_t>(end - start));
  uint16_t two;  // CR LF is one line end: 198 million instructions, 202 by a byte each
  std::memcpy(&two, p + end, sizeof two);
  return static_cast<size_t>(end + 1) + (two == ('\r' | '\n' << 8));
#else
  static_cast<void>(p);
  static_cast<void>(name);
  return 0;
#endif
}

// PutShownNameByWords for a name that ReadUploadName gave. A name of at most
// 16 characters with 16 bytes to read is done 16 bytes at a time with SSE2,
// which writes up to 16 bytes past the end it returns: the room must be
// there. On the 1,000,000-upload board of scripts/bench.sh a name took 45
// instructions so, against 83 by words (a call, two words and their tests).
inline char* PutShownName(char* out, const UploadName& name) {
#if defined(__SSE2__)
  const size_t n = name.bytes.size();
  if (name.spare && n <= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name.bytes.data()));
    // Bytes moved so that a signed comparison picks a range: a-z lands on
    // -128 to -103, 0x00 to 0x1F on -128 to -97.
    const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(-102));
    const __m128i control = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(-128)), _mm_set1_epi8(-96));
    const __m128i suspect = _mm_or_si128(
        control, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)), _mm_cmpeq_epi8(v, _mm_set1_epi8('@'))));
    if ((static_cast<unsigned>(_mm_movemask_epi8(suspect)) & ((1u << n) - 1)) != 0)
      return PutShownNameByWords(out, name.bytes);
    const size_t pad = n < kNameWidth ? kNameWidth - n : 0;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_set1_epi8(' '));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + pad), _mm_xor_si128(v, _mm_and_si128(lower, _mm_set1_epi8(0x20))));
    return out + pad + n;
  }
#endif
  return PutShownNameByWords(out, name.bytes);
}

