/*
 * Turns text into range-checked integers and integers into decimal text. ParseNumber feeds a fresh
 * NumberScan and lets ScannedValue judge it; the scan carries all state between calls, so a word
 * may come in pieces. Sign and magnitude stay apart until ScannedValue joins them, and neither
 * kBad nor overflow is left once reached.
 */
#include "util/number.h"

#include "screen/cp437.h"

namespace {

// Magnitudes above this can never be in range, whatever the sign.
constexpr uint64_t kDecimalLimit = uint64_t{1} << 63;
// "$" takes one to eight digits: 32 bits.
constexpr int kHexDigits = 8;

// One more decimal digit; past the largest magnitude any range allows, the
// word is too large and no later digit can bring it back.
void AddDigit(NumberScan& s, char c) {
  if (s.overflow) return;
  // At exactly 922337203685477580 one more digit still fits 64 bits without wrapping; a 9 then
  // gives 2^63 + 1, which the check below the sum catches.
  if (s.magnitude > kDecimalLimit / 10) {
    s.overflow = true;
    return;
  }
  s.magnitude = s.magnitude * 10 + static_cast<uint64_t>(c - '0');
  if (s.magnitude > kDecimalLimit) s.overflow = true;
}

}  // namespace

void Feed(NumberScan& s, char c) {
  using State = NumberScan::State;
  switch (s.state) {
    case State::kStart:
      if (c == '+' || c == '-') {
        s.negative = c == '-';
        s.state = State::kSign;
        return;
      }
      [[fallthrough]];
    case State::kSign:
      // "$" counts only before any digit, so "-$1F" is read and "$-1F" is bad. A lone "$" stays in
      // kDollar, which ScannedValue refuses.
      if (c == '$') {
        s.state = State::kDollar;
      } else if (c >= '0' && c <= '9') {
        s.magnitude = static_cast<uint64_t>(c - '0');
        s.state = State::kDecimal;
      } else {
        s.state = State::kBad;
      }
      return;
    case State::kDecimal:
      if (c < '0' || c > '9') {
        s.state = State::kBad;
      } else {
        AddDigit(s, c);
      }
      return;
    case State::kDollar:
    case State::kHex:
      if (const int d = HexValue(c); d < 0) {
        s.state = State::kBad;
      } else {
        s.state = State::kHex;
        // Leading zeros count as digits: "$000000001" has nine and overflows.
        if (!s.overflow && ++s.hex_digits > kHexDigits) s.overflow = true;
        if (!s.overflow) s.magnitude = s.magnitude * 16 + static_cast<uint64_t>(d);
      }
      return;
    case State::kBad:
      return;
  }
}

void Feed(NumberScan& s, std::string_view bytes) {
  size_t i = 0;
  if (i < bytes.size() && s.state == NumberScan::State::kStart) Feed(s, bytes[i++]);
  if (i < bytes.size() && s.state == NumberScan::State::kSign) Feed(s, bytes[i++]);
  // Sizes are decimal: their digits go without the state machine.
  for (; i < bytes.size() && s.state == NumberScan::State::kDecimal && bytes[i] >= '0' && bytes[i] <= '9'; ++i)
    AddDigit(s, bytes[i]);
  // Takes what the decimal loop left: hexadecimal digits, or the byte that turns the word bad.
  for (; i < bytes.size() && s.state != NumberScan::State::kBad; ++i) Feed(s, bytes[i]);
}

std::optional<int64_t> ScannedValue(const NumberScan& s, int64_t min, int64_t max) {
  using State = NumberScan::State;
  if (s.overflow || (s.state != State::kDecimal && s.state != State::kHex)) return std::nullopt;
  int64_t value = 0;
  if (s.state == State::kHex) {
    // "$FFFFFFFF" becomes -1, and a minus in front makes it 1.
    value = static_cast<int32_t>(static_cast<uint32_t>(s.magnitude));
    if (s.negative) value = -value;
  } else if (s.negative) {
    // 2^63 has no positive int64_t to negate, so INT64_MIN is named outright.
    value = s.magnitude == kDecimalLimit ? INT64_MIN : -static_cast<int64_t>(s.magnitude);
  } else {
    if (s.magnitude == kDecimalLimit) return std::nullopt;
    value = static_cast<int64_t>(s.magnitude);
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

std::optional<int64_t> ParseNumber(std::string_view word, int64_t min, int64_t max) {
  NumberScan scan;
  Feed(scan, word);
  return ScannedValue(scan, min, max);
}

std::string_view DecimalText(int64_t value, char (&buffer)[24]) {
  char* end = buffer + sizeof buffer;
  char* p = end;
  // Subtracting as unsigned gives INT64_MIN its magnitude 2^63 without signed overflow.
  uint64_t magnitude = value < 0 ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Digits come lowest first, so they fill the buffer from its end; the loop runs once even for 0,
  // giving "0". The view points into `buffer` and has no terminating zero.
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  return std::string_view(p, static_cast<size_t>(end - p));
}
