// Upload records: each line of FILES.<n> becomes one cell of the list, by
// the name rule: the bare file name of the line's path, its first 255
// characters, upper case, right-aligned in 12 columns, acting on nothing.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/dos_names.h"
#include "settings/config.h"
#include "util/scan.h"
#include "util/textio.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// A bare name keeps its first 255 characters, however long its line.
inline constexpr size_t kNameCapacity = 255;
// Names shorter than this are right-aligned with blanks.
inline constexpr size_t kNameWidth = 12;
// PutShownName may write this many bytes past the end it returns.
inline constexpr size_t kShownNameSlack = 16;

// The columns a name of `size` characters takes in its cell.
constexpr size_t ShownWidth(size_t size) { return size < kNameWidth ? kNameWidth : size; }

// The bare name of a line that ScanLine has scanned from `line`: the bytes
// after the last "\" or "/", or with no separator the whole line less a
// drive (a letter and ":") in front; its first 255 characters.
inline std::string_view BareName(const char* line, const LineScan& scan) {
  const char* start = scan.name_start;
  if (start == line && scan.stop - line >= 2 && line[1] == ':' && platform::dos::DriveIndex(line[0]) >= 0) start += 2;
  const auto length = static_cast<size_t>(scan.stop - start);
  return {start, length < kNameCapacity ? length : kNameCapacity};
}
// The bare name of a line without its line end, by the same rule.
inline std::string_view ExtractName(std::string_view line) {
  return BareName(line.data(), ScanLine(line.data(), line.data() + line.size()));
}

// True when a bare name holds a byte above the blank: a line without one (an
// empty line, blanks, a path ending in a separator) is no upload.
inline bool IsUpload(std::string_view name) {
  // From the end: a name's last byte is a visible one nearly always.
  for (size_t i = name.size(); i-- > 0;)
    if (static_cast<unsigned char>(name[i]) > 0x20) return true;
  return false;
}

#if defined(__SSE2__)
// Sixteen bytes upper-cased (ASCII a-z only) into `to`; the mask of the
// bytes among them that a name may not show as they are: below the blank,
// DEL and "@". Upper-casing moves no byte into or out of these.
inline unsigned PutUpperVector(const char* from, char* to) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  // Moved so that a signed compare picks a range: a-z lands on -128 to
  // -103, 0x00 to 0x1F on -128 to -97.
  const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(-102));
  const __m128i control = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(-128)), _mm_set1_epi8(-96));
  const __m128i suspect = _mm_or_si128(
      control, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)), _mm_cmpeq_epi8(v, _mm_set1_epi8('@'))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_xor_si128(v, _mm_and_si128(lower, _mm_set1_epi8(0x20))));
  return static_cast<unsigned>(_mm_movemask_epi8(suspect));
}
#endif

// PutShownName for every name: vectors where they may be read, byte by
// byte where not, and the name disarmed where it holds a suspect byte.
char* PutAnyShownName(char* out, std::string_view name, size_t readable);

// Writes the name as its cell shows it at `out`: upper case (ASCII a-z
// only), right-aligned with blanks in 12 columns, and every byte the board
// would act on made "_": a control byte, DEL, and the "@" of what could be
// a colour code (colour_code::MayActAsCode). `readable` bytes may be read
// from the name's start (at least its size); the room for its shown width
// and kShownNameSlack more must be there. Returns the end of the name. A
// name of up to 16 bytes with 16 to read and nothing to disarm, most names,
// is done here in one vector.
inline char* PutShownName(char* out, std::string_view name, size_t readable) {
#if defined(__SSE2__)
  const size_t n = name.size();
  if (n <= 16 && readable >= 16) {
    // The blanks always, the name over them: no branch on its length.
    const size_t pad = kNameWidth - (n < kNameWidth ? n : kNameWidth);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_set1_epi8(' '));
    if ((PutUpperVector(name.data(), out + pad) & ((1u << n) - 1)) == 0) return out + pad + n;
  }
#endif
  return PutAnyShownName(out, name, readable);
}

// One list cell, the board's Entry: Klor1 "[" Klor3 name Klor1 "]".
struct UploadRecord {
  std::string Entry;
};
// Fills the record's Entry from one line without its line end.
void MakeEntry(std::string_view line, const Config& config, UploadRecord& record);
// The same from the bare name itself.
void MakeEntryOfName(std::string_view name, const Config& config, UploadRecord& record);

// A bare name as ReadUploadName gives it.
struct UploadName {
  std::string_view bytes;  // the bare name, its first 255 characters
  size_t readable = 0;     // the bytes that may be read from its start, itself included
};
// Reads lines up to the next upload and gives its bare name; false when the
// file, or a read failure (ReadError), ends first. A line longer than the
// read block is never held whole: only what follows its last separator so
// far is kept, in `scratch`. The name is good until the reader or `scratch`
// is used again.
bool ReadUploadName(TextReader& reader, std::string& scratch, UploadName& name);
