// The one scan of a line of the board's text files: where it stops and where
// the bare name of a path in it starts. Every reader of lines goes through it.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The byte that ends a file wherever it stands.
inline constexpr char kCtrlZ = 0x1A;

// True for the bytes a line stops at: CR and LF end it, Ctrl-Z ends the file.
constexpr bool IsStop(char c) { return c == '\r' || c == '\n' || c == kCtrlZ; }
// True for the two separators of a DOS path, "\" and "/".
constexpr bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

// What ScanLine found in the bytes it was given.
struct LineScan {
  const char* stop;       // the first CR, LF or Ctrl-Z, or the end when there is none
  const char* name_start; // one past the last separator in front of the stop; the start when there is none
};

// The bytes looked at together: four vectors of sixteen.
inline constexpr ptrdiff_t kBlockBytes = 64;

// One bit for each byte of a block of kBlockBytes, bit i for byte i.
struct LineBits {
  uint64_t low;         // bytes 0x00 to 0x1A: the stops, and tabs and other control bytes
  uint64_t separators;  // "\\" and "/"
};

// The bits of the block at `p`, whose kBlockBytes bytes must all be there.
// With SSE2 a vector of sixteen bytes at a time: moved by 0x80 and compared
// signed, a compare picks the bytes up to Ctrl-Z; without it byte by byte.
[[gnu::always_inline]] inline LineBits LineBitsAt(const char* p) {
#if defined(__SSE2__)
  const __m128i moved = _mm_set1_epi8(-128);
  const __m128i above_stops = _mm_set1_epi8(static_cast<char>(kCtrlZ + 1 - 128));
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i slash = _mm_set1_epi8('/');
  LineBits bits{0, 0};
  for (int i = 0; i < kBlockBytes; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto low = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_xor_si128(v, moved), above_stops)));
    const auto separators = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, slash))));
    bits.low |= static_cast<uint64_t>(low) << i;
    bits.separators |= static_cast<uint64_t>(separators) << i;
  }
  return bits;
#else
  LineBits bits{0, 0};
  for (int i = 0; i < kBlockBytes; ++i) {
    const auto c = static_cast<unsigned char>(p[i]);
    bits.low |= static_cast<uint64_t>(c <= static_cast<unsigned char>(kCtrlZ)) << i;
    bits.separators |= static_cast<uint64_t>(IsPathSeparator(static_cast<char>(c))) << i;
  }
  return bits;
#endif
}

// The first stop of the block at `block` among the `low` bits, or
// kBlockBytes; the control bytes in front of it leave `low`.
[[gnu::always_inline]] inline int FirstStop(const char* block, uint64_t& low) {
  for (; low != 0; low &= low - 1) {
    const int at = std::countr_zero(low);
    if (IsStop(block[at])) return at;
  }
  return kBlockBytes;
}

// Where the bytes after the highest separator of `separators` start in the
// block at `block`, or `otherwise` when there is none.
[[gnu::always_inline]] inline const char* AfterLastSeparator(const char* block, uint64_t separators,
                                                             const char* otherwise) {
  return separators == 0 ? otherwise : block + kBlockBytes - std::countl_zero(separators);
}

// Scans [p, end) for the first stop and the last separator in front of it,
// a block at a time while a whole block is there, then byte by byte.
inline LineScan ScanLine(const char* p, const char* end) {
  const char* name_start = p;
  for (; end - p >= kBlockBytes; p += kBlockBytes) {
    LineBits bits = LineBitsAt(p);
    const int at = FirstStop(p, bits.low);
    if (at < kBlockBytes) {
      return {p + at, AfterLastSeparator(p, bits.separators & ((uint64_t{1} << at) - 1), name_start)};
    }
    name_start = AfterLastSeparator(p, bits.separators, name_start);
  }
  for (; p < end; ++p) {
    if (IsStop(*p)) return {p, name_start};
    if (IsPathSeparator(*p)) name_start = p + 1;
  }
  return {end, name_start};
}

// True when the line scanned stands whole in [.., end), its line end too: a
// CR last there may have its LF in the bytes that follow.
inline bool StandsWhole(const LineScan& scan, const char* end) {
  return scan.stop != end && (*scan.stop != '\r' || scan.stop + 1 != end);
}
// The bytes of the line end at the stop of a line that stands whole: CR LF
// is one line end; a Ctrl-Z is no line end and stays unread.
inline size_t LineEndLength(const char* stop) {
  if (*stop == kCtrlZ) return 0;
  return *stop == '\r' && stop[1] == '\n' ? 2 : 1;
}
