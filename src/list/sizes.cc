#include "list/sizes.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "util/number.h"
#include "util/scan.h"
#include "util/textio.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsBlank(int c) { return c >= 0 && c <= 0x20 && c != kCtrlZ; }

// The next word of the file as a number; 0 at the end of the file or for a
// word that is no number. Blanks and line ends in front are passed over. The
// word is fed to the scan window by window, so a word of any length costs no
// memory.
int64_t ReadOneSize(TextReader& r) {
  int c = Peek(r);
  while (IsBlank(c)) {
    Take(r);
    c = Peek(r);
  }
  if (c < 0 || c == kCtrlZ) return 0;
  NumberScan scan;
  for (;;) {
    const std::string_view window = Window(r);
    size_t i = 0;
    while (i < window.size() && static_cast<unsigned char>(window[i]) > 0x20) ++i;
    Feed(scan, window.substr(0, i));
    Consume(r, i);
    if (i < window.size() || window.empty()) break;
  }
  return ScannedValue(scan, INT64_MIN, INT64_MAX).value_or(0);
}

// The value of the first `digits` (1 to 8) bytes of a word, all digits.
uint64_t DigitsValue(uint64_t word, int digits) {
  // The digits go to the top of the word; the zeros below them add nothing.
  word = (word - 0x3030303030303030u) << (8 * (8 - digits));
  word = (word * 2561) >> 8;  // pairs: 10 * 256 + 1
  word = ((word & 0x00FF00FF00FF00FFu) * 6553601) >> 16;  // fours: 100 * 65536 + 1
  return ((word & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;  // eights: 10000 * 2^32 + 1
}

// Short numbers are not worked out one by one: their digits, set on the
// units, are added a byte each to eight lanes of one word, lane k holding
// the digits of 10 to the power 7 - k. A lane takes nine at the most from a
// number, so this many numbers fill none past a byte.
constexpr int kLaneNumbers = 28;
static_assert(kLaneNumbers * 9 <= 0xFF, "a lane of digits must not carry into the next");

struct Lanes {
  uint64_t digits = 0;
  int numbers = 0;
};

// Adds the value of the lanes to the total and clears them; 252 at the most
// in a lane keeps the value far below 2^63.
void EmptyLanes(Lanes& lanes, SizeTotal& total) {
  uint64_t value = 0;
  for (int k = 0; k < 8; ++k) value = value * 10 + ((lanes.digits >> (8 * k)) & 0xFF);
  Add(total, static_cast<int64_t>(value));
  lanes = {};
}

// One bit for each byte of a block of kBlockBytes, bit i for byte i.
struct SizeBits {
  uint64_t digits;  // "0" to "9"
  uint64_t ends;    // CR and LF
};

// The bits of the block at `p`, whose kBlockBytes bytes must all be there:
// with SSE2 a vector of sixteen bytes at a time, without it byte by byte.
[[gnu::always_inline]] inline SizeBits SizeBitsAt(const char* p) {
  SizeBits bits{0, 0};
#if defined(__SSE2__)
  // "0" to "9" moved to -128 to -119 and compared signed.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80 - '0'));
  const __m128i above_nine = _mm_set1_epi8(-128 + 10);
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (int i = 0; i < kBlockBytes; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const auto digits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmplt_epi8(_mm_add_epi8(v, shift), above_nine)));
    const auto ends = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf))));
    bits.digits |= static_cast<uint64_t>(digits) << i;
    bits.ends |= static_cast<uint64_t>(ends) << i;
  }
#else
  for (int i = 0; i < kBlockBytes; ++i) {
    bits.digits |= static_cast<uint64_t>(p[i] >= '0' && p[i] <= '9') << i;
    bits.ends |= static_cast<uint64_t>(p[i] == '\r' || p[i] == '\n') << i;
  }
#endif
  return bits;
}

// What a look reads: a block, and a word from its last byte on.
constexpr ptrdiff_t kLook = kBlockBytes + 8;

// Sums the plain numbers from `p`, a line's start or a line end, while a
// whole look from it lies before `readable` and it is before `end`. Every
// number of a block that stands whole, a line end behind it and nothing but
// digits and line ends in front, is taken by its bits: its start, its
// length and a word or two, with no walk over its bytes. Returns the line
// end behind the last number taken, or `p` when none was.
const char* SumBlocks(const char* p, const char* end, const char* readable, Lanes& held, SizeTotal& total) {
  Lanes lanes = held;  // in registers while the numbers go by
  while (p < end && readable - p >= kLook) {
    const SizeBits bits = SizeBitsAt(p);
    const uint64_t others = ~(bits.digits | bits.ends);
    // The line ends just behind a digit, in front of the first other byte.
    uint64_t behind = bits.ends & (bits.digits << 1) & (others - 1) & ~others;
    if (behind == 0) break;
    // Where runs of digits start: `p` starts a line or stands on a line end.
    uint64_t starts = bits.digits & ~(bits.digits << 1);
    int taken_to = 0;  // the line end behind the last number taken
    bool long_number = false;
    do {
      // Every line end behind a digit has the start of that digit's run
      // before it: `starts` is never used up first.
      if (starts == 0) __builtin_unreachable();
      const int start = std::countr_zero(starts);
      const int after = std::countr_zero(behind);
      starts &= starts - 1;
      behind &= behind - 1;
      const int length = after - start;
      uint64_t word;
      std::memcpy(&word, p + start, sizeof word);
      if (length <= 8) {
        // The digits to the top of the word; what stood after them goes out.
        lanes.digits += (word - 0x3030303030303030u) << (8 * (8 - length));
        if (++lanes.numbers == kLaneNumbers) EmptyLanes(lanes, total);
      } else if (length <= 16) {
        static constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        uint64_t rest;
        std::memcpy(&rest, p + start + 8, sizeof rest);
        Add(total, static_cast<int64_t>(DigitsValue(word, 8) * kPowers[length - 8] + DigitsValue(rest, length - 8)));
      } else {
        long_number = true;  // the general reading takes it whole
        break;
      }
      taken_to = after;
    } while (behind != 0);
    p += taken_to;
    if (long_number || taken_to == 0) break;
  }
  held = lanes;
  return p;
}

}  // namespace

size_t SumPlainSizes(std::string_view window, SizeTotal& total) {
  if constexpr (std::endian::native != std::endian::little) return 0;
  if (window.empty()) return 0;
  const char* const begin = window.data();
  const char* const end = begin + window.size();
  Lanes lanes;
  const char* p = SumBlocks(begin, end, end, lanes, total);
  // The last lines of the window from a copy with zeros behind it, which are
  // no digits and no line end: the same rule, read within bounds.
  if (end - p < kLook) {
    char tail[2 * kLook] = {};
    const auto left = static_cast<size_t>(end - p);
    std::memcpy(tail, p, left);
    // A CR last in the window may have its LF first in the next block: its
    // line is left to the general reading, as if the CR were some other byte.
    if (left > 0 && tail[left - 1] == '\r') tail[left - 1] = 'x';
    p += SumBlocks(tail, tail + left, tail + sizeof tail, lanes, total) - tail;
  }
  EmptyLanes(lanes, total);
  // The line end behind the last number taken, if any was.
  if (p != begin && p < end && (*p == '\n' || *p == '\r')) p += *p == '\r' && p + 1 < end && p[1] == '\n' ? 2 : 1;
  return static_cast<size_t>(p - begin);
}

std::optional<int64_t> ReadSizeLine(TextReader& r) {
  if (AtEnd(r)) return std::nullopt;
  for (int c = Peek(r); c == ' ' || c == '\t'; c = Peek(r)) Take(r);
  // The word is fed to the scan piece by piece: a line of any length costs
  // no memory.
  NumberScan scan;
  bool word = true;
  bool any = false;
  for (;;) {
    const LinePiece piece = ReadLinePiece(r);
    if (word) {
      const size_t end = std::min(piece.bytes.find(' '), piece.bytes.find('\t'));
      Feed(scan, piece.bytes.substr(0, end));
      any |= end != 0 && !piece.bytes.empty();
      word = end == std::string_view::npos;
    }
    if (piece.last) break;
  }
  if (!any) return std::nullopt;
  return ScannedValue(scan, INT64_MIN, INT64_MAX);
}

Outcome ReadSizeTotal(platform::Disk& disk, std::string_view name, SizeTotal& total) {
  total = {};
  TextReader reader;
  if (const platform::DosError err = OpenInputReader(disk, name, reader); err != platform::kOk)
    return err == platform::kFileNotFound ? std::nullopt : Outcome(RuntimeError(err, site::kSizesOpen, name));
  do {
    Consume(reader, SumPlainSizes(Window(reader), total));
    Add(total, ReadOneSize(reader));
    SkipLine(reader);
  } while (!AtEnd(reader));
  (void)CloseReader(reader);  // an input: its close changes nothing
  if (ReadError(reader) != platform::kOk) return ReadFailure(reader, site::kSizesRead);
  return std::nullopt;
}

std::string FormatThousands(const SizeTotal& value) {
  // The magnitude in four 32-bit limbs, most significant first, divided by
  // ten limb by limb for each digit: 39 digits at most.
  const bool negative = value.high < 0;
  uint64_t high = static_cast<uint64_t>(value.high);
  uint64_t low = value.low;
  if (negative) {
    low = ~low + 1;
    high = ~high + (low == 0);
  }
  uint32_t limbs[4] = {static_cast<uint32_t>(high >> 32), static_cast<uint32_t>(high), static_cast<uint32_t>(low >> 32),
                       static_cast<uint32_t>(low)};
  char digits[40];
  size_t count = 0;
  do {
    uint64_t rest = 0;
    for (uint32_t& limb : limbs) {
      const uint64_t part = (rest << 32) | limb;
      limb = static_cast<uint32_t>(part / 10);
      rest = part % 10;
    }
    digits[count++] = static_cast<char>('0' + rest);
  } while ((limbs[0] | limbs[1] | limbs[2] | limbs[3]) != 0);

  std::string text;
  if (negative) text += '-';
  for (size_t i = count; i-- > 0;) {
    text += digits[i];
    if (i > 0 && i % 3 == 0) text += '.';
  }
  return text;
}

std::string FormatThousands(int64_t value) { return FormatThousands(TotalOf(value)); }

std::string SizeText(const SizeTotal& total) {
  std::string text = FormatThousands(total);
  if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
  return text;
}
