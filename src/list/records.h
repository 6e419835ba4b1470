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
// A bare name longer than that keeps this many bytes of its end as well:
// the end of a name shortened in the middle shows, whatever its characters.
inline constexpr size_t kNameTailCapacity = 128;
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
// The end of the bare name of a scanned line that is longer than
// kNameCapacity: its last kNameTailCapacity bytes; empty for any other.
inline std::string_view BareNameTail(const char* line, const LineScan& scan) {
  const std::string_view name = BareName(line, scan);
  const auto length = static_cast<size_t>(scan.stop - name.data());
  if (length <= kNameCapacity) return {};
  return {scan.stop - kNameTailCapacity, kNameTailCapacity};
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
// DEL and "@", and those above 0x7F, which may be UTF-8. Upper-casing moves
// no byte into or out of these.
inline unsigned PutUpperVector(const char* from, char* to) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  // Moved so that a signed compare picks a range: a-z lands on -128 to
  // -103, 0x00 to 0x1F on -128 to -97.
  const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(-102));
  const __m128i control = _mm_cmplt_epi8(_mm_add_epi8(v, _mm_set1_epi8(-128)), _mm_set1_epi8(-96));
  const __m128i suspect = _mm_or_si128(
      _mm_or_si128(control, v),  // the high bit of v: a byte above 0x7F
      _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(0x7F)), _mm_cmpeq_epi8(v, _mm_set1_epi8('@'))));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_xor_si128(v, _mm_and_si128(lower, _mm_set1_epi8(0x20))));
  return static_cast<unsigned>(_mm_movemask_epi8(suspect));
}
#endif

// Appends the text a bare name shows, without blanks: a UTF-8 name
// (IsUtf8Text, a character cut short at its end passed over) written in
// code page 437 (Utf8AsCp437), any other name its bytes as they are; then
// ASCII a-z in upper case, and every byte the board would act on made "_":
// a control byte, DEL, and the "@" of what could be a colour code
// (colour_code::MayActAsCode). One byte a column.
void AppendShownText(std::string_view name, std::string& out);

// PutShownName for every name: the text by AppendShownText's rule.
char* PutAnyShownName(char* out, std::string_view name, size_t readable);

// Writes the text a name shows (AppendShownText) at `out`, right-aligned
// with blanks in 12 columns, or wider where the text is. `readable` bytes
// may be read from the name's start (at least its size); the room for what
// it writes and kShownNameSlack more must be there. Returns the end of the
// name. A name of up to 16 ASCII bytes with 16 to read and nothing to
// disarm, most names, is done here in one vector.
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

// A bare name as ReadUploadName gives it.
struct UploadName {
  std::string_view bytes;  // the bare name, its first 255 characters
  std::string_view tail;   // its last kNameTailCapacity bytes when it is longer, else empty
  size_t readable = 0;     // the bytes that may be read from its start, itself included
};
// What ReadUploadName keeps of a line that does not stand whole in the
// window: the start and the end of its bare name so far.
struct NameScratch {
  std::string head;
  std::string tail;
  uint64_t lines = 0;  // the lines ReadUploadName took, uploads or not
};
// Reads lines up to the next upload and gives its bare name; false when the
// file, or a read failure (ReadError), ends first. A line longer than the
// read block is never held whole: only the start and the end of what
// follows its last separator so far are kept, in `scratch`. The name is
// good until the reader or `scratch` is used again.
bool ReadUploadName(TextReader& reader, NameScratch& scratch, UploadName& name);
