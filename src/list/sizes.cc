#include "list/sizes.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "util/number.h"
#include "util/textio.h"

#if UPLOADS_WIDE
#include <immintrin.h>
#endif

namespace {

bool IsBlank(int c) { return c >= 0 && c <= 0x20 && c != kCtrlZ; }

// The next word of the file as a number; 0 at the end of the file or for a
// word that is no number. The word is fed to the scan block by block, so a
// word of any length costs no memory.
int64_t ReadOneSize(TextReader& r) {
  int c = Peek(r);
  while (IsBlank(c)) {
    Take(r);
    c = Peek(r);
  }
  if (c < 0 || c == kCtrlZ) return 0;
  NumberScan scan;
  do {
    const char* data = r.buffer.data();
    size_t i = r.pos;
    while (i < r.len && static_cast<unsigned char>(data[i]) > 0x20) ++i;
    Feed(scan, std::string_view(data + r.pos, i - r.pos));
    r.pos = i;
  } while (r.pos == r.len && Refill(r));
  return ScannedValue(scan, INT64_MIN, INT64_MAX).value_or(0);
}

// How many of the eight bytes of a word, from its first, are decimal digits.
int LeadingDigits(uint64_t word) {
  constexpr uint64_t kHighNibbles = 0xF0F0F0F0F0F0F0F0u;
  constexpr uint64_t kLowNibbles = 0x0F0F0F0F0F0F0F0Fu;
  // A digit is 0x30 to 0x39: high nibble 3, and a low nibble that does not
  // carry when 6 is added to it.
  const uint64_t other = ((word & kHighNibbles) ^ 0x3030303030303030u) |
                         (((word & kLowNibbles) + 0x0606060606060606u) & kHighNibbles);
  return other == 0 ? 8 : std::countr_zero(other) / 8;
}

// The value of the first `digits` (1 to 8) bytes of a word, all digits.
uint64_t DigitsValue(uint64_t word, int digits) {
  // The digits go to the top of the word; the zeros below them add nothing.
  word = (word - 0x3030303030303030u) << (8 * (8 - digits));
  word = (word * 2561) >> 8;  // pairs: 10 * 256 + 1
  word = ((word & 0x00FF00FF00FF00FFu) * 6553601) >> 16;  // fours: 100 * 65536 + 1
  return ((word & 0x0000FFFF0000FFFFu) * 42949672960001u) >> 32;  // eights: 10000 * 2^32 + 1
}

// Adds the value of the lanes of digits to the total and clears them: lane k
// of `lanes` holds the digits of 10 to the power 7 - k, 252 at most, so the
// value stays far below 2^63.
void EmptyLanes(uint64_t& lanes, int& lines_in_lanes, SizeTotal& total) {
  uint64_t value = 0;
  for (int k = 0; k < 8; ++k) value = value * 10 + ((lanes >> (8 * k)) & 0xFF);
  Add(total, static_cast<int64_t>(value));
  lanes = 0;
  lines_in_lanes = 0;
}

// Lines of nothing but a plain number of up to 15 digits, as the board writes
// them, summed straight from the buffer while the next line starts in it too.
// The general reading takes over at anything else, a Ctrl-Z included, and
// reads on as if it had read these lines itself. A number of up to 7 digits
// is not worked out: its digits, set on the units, are added a byte each to
// the lanes of one word, which 28 lines fill to 252 at most, and the lanes'
// value joins the total after that many lines and at the end. The
// 1,000,000-upload run of scripts/bench.sh took 202 million instructions so,
// against 206 million with the value of every line worked out.
void SumPlainLines(TextReader& r, SizeTotal& total) {
  if constexpr (std::endian::native != std::endian::little) return;
  const char* const data = r.buffer.data();
  const char* const end = data + r.len;
  const char* p = data + r.pos;
  auto add = [&total](uint64_t value) { Add(total, static_cast<int64_t>(value)); };  // at most 16 digits
  uint64_t lanes = 0;
  int lines_in_lanes = 0;
  auto empty_lanes = [&]() { EmptyLanes(lanes, lines_in_lanes, total); };
  // Two words of digits, CR LF and the first byte of the next line.
  while (end - p >= 19) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    const int digits = LeadingDigits(word);
    if (digits == 0) break;
    const char* q = p + digits;
    uint64_t value = 0;
    if (digits == 8) {
      value = DigitsValue(word, digits);
      std::memcpy(&word, q, sizeof word);
      const int more = LeadingDigits(word);
      if (more == 8) break;
      if (more > 0) {
        static constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};
        value = value * kPowers[more] + DigitsValue(word, more);
        q += more;
      }
    }
    uint16_t two;  // CR LF, the board's line end, in one compare: 180 million instructions against 183
    std::memcpy(&two, q, sizeof two);
    if (two == ('\r' | '\n' << 8)) {
      q += 2;
    } else if (*q == '\r') {
      ++q;
    } else if (*q == '\n') {
      ++q;
    } else {
      break;
    }
    if (digits == 8) {
      add(value);
    } else {
      // The digits to the top of the word; what stood after them goes out.
      lanes += (word - 0x3030303030303030u) << (8 * (8 - digits));
      if (++lines_in_lanes == 28) empty_lanes();
    }
    p = q;
  }
  empty_lanes();
  r.pos = static_cast<size_t>(p - data);
}

#if UPLOADS_WIDE
// SumPlainLines with AVX2, BMI1, BMI2 and POPCNT: 64 bytes at a time from a
// line start, their digits and line ends as bit masks. Every number that
// stands whole among them, a line end behind it and nothing but digits and
// line ends in front, is taken by the bits: its start, its length and one
// load, with no walk over its bytes. The next look starts at the line end
// behind the last number taken, where the general reading may take over
// too, as it passes line ends in front of a word. The 1,000,000-upload run
// of scripts/bench.sh took 27 million instructions here so (against 33 with
// looks of 32 bytes), and 36 million a line at a time.
UPLOADS_WIDE_TARGET void SumPlainLinesWide(TextReader& r, SizeTotal& total) {
  const char* const data = r.buffer.data();
  if (r.len - r.pos < 72) return;
  const char* p = data + r.pos;
  const char* const last = data + r.len - 72;  // a look of 64 bytes, and a word from its last byte
  auto add = [&total](uint64_t value) { Add(total, static_cast<int64_t>(value)); };  // at most 16 digits
  uint64_t lanes = 0;
  int lines_in_lanes = 0;
  auto empty_lanes = [&]() { EmptyLanes(lanes, lines_in_lanes, total); };
  __m256i shift = _mm256_set1_epi8(static_cast<char>(0x80 - '0'));  // '0' to '9' moved to -128 to -119
  __m256i below_ten = _mm256_set1_epi8(-128 + 10);
  __m256i cr = _mm256_set1_epi8('\r'), lf = _mm256_set1_epi8('\n');
  __asm__("" : "+x"(shift), "+x"(below_ten), "+x"(cr), "+x"(lf));  // kept in registers, not built anew
  while (p <= last) {
    // No lambda for the two halves: it would not have this function's instructions.
    const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const uint64_t digits =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(below_ten, _mm256_add_epi8(low, shift)))) |
        static_cast<uint64_t>(static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpgt_epi8(below_ten, _mm256_add_epi8(high, shift))))) << 32;
    const uint64_t ends =
        static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(low, cr), _mm256_cmpeq_epi8(low, lf)))) |
        static_cast<uint64_t>(static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(high, cr), _mm256_cmpeq_epi8(high, lf))))) << 32;
    const uint64_t others = ~(digits | ends);
    // The line ends just behind a number, in front of the first other byte.
    uint64_t behind = ends & (digits << 1) & (others - 1) & ~others;
    if (behind == 0) break;
    // p starts a line or stands on a line end: bit 0 starts a number if a digit.
    uint64_t starts = digits & ~(digits << 1);
    const int count = std::popcount(behind);
    if (lines_in_lanes + count > 28) empty_lanes();  // 32 numbers at most, 9 a lane each
    lines_in_lanes += count;
    uint64_t taken = lanes;
    unsigned after = 0;
    do {
      const auto start = static_cast<unsigned>(std::countr_zero(starts));
      after = static_cast<unsigned>(std::countr_zero(behind));
      starts &= starts - 1;
      behind &= behind - 1;
      const unsigned length = after - start;
      uint64_t word;
      std::memcpy(&word, p + start, sizeof word);
      if (length <= 8) {
        taken += (word - 0x3030303030303030u) << (8 * (8 - length));
      } else if (length <= 16) {
        static constexpr uint64_t kPowers[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
        uint64_t rest;
        std::memcpy(&rest, p + start + 8, sizeof rest);
        add(DigitsValue(word, 8) * kPowers[length - 8] + DigitsValue(rest, static_cast<int>(length - 8)));
      } else {
        after = start;  // the general reading takes the long number whole
        break;
      }
    } while (behind != 0);
    lanes = taken;
    p += after;
    if (after == 0) break;
  }
  empty_lanes();
  r.pos = static_cast<size_t>(p - data);
}
#endif

}  // namespace

Outcome ReadSizeTotal(platform::Disk& disk, std::string_view name, SizeTotal& total, Vectors vectors) {
  total = {};
  static_cast<void>(vectors);
  TextReader reader;
  if (const platform::DosError err = platform::OpenInput(disk, name, reader.file); err != platform::kOk)
    return err == platform::kFileNotFound ? std::nullopt : Outcome(RuntimeError(err, site::kSizesOpen));
  do {
#if UPLOADS_WIDE
    if (vectors == Vectors::kWide)
      SumPlainLinesWide(reader, total);
    else
#endif
      SumPlainLines(reader, total);
    Add(total, ReadOneSize(reader));
    SkipLine(reader);
  } while (!AtEnd(reader));
  (void)platform::Close(reader.file);  // an input: its close changes nothing
  if (reader.error != platform::kOk) return RuntimeError(reader.error, site::kSizesRead);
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
