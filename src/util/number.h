// Numbers as the board's files and the command line write them: an optional
// sign, then decimal digits or "$" and hexadecimal digits, nothing else.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A number read one byte at a time, so a word of any length costs no memory.
struct NumberScan {
  enum class State : uint8_t { kStart, kSign, kDollar, kDecimal, kHex, kBad };
  State state = State::kStart;
  bool negative = false;
  bool overflow = false;
  uint64_t magnitude = 0;
  int hex_digits = 0;
};

void Feed(NumberScan& scan, char c);
// Feeds a run of bytes; the same as feeding them one by one.
void Feed(NumberScan& scan, std::string_view bytes);
// The value when the bytes fed form a number within [min, max]. Decimal values
// must lie in the range; "$" takes one to eight hexadecimal digits as a 32-bit
// two's-complement value.
std::optional<int64_t> ScannedValue(const NumberScan& scan, int64_t min, int64_t max);

// A whole word as a number, by the rules above.
std::optional<int64_t> ParseNumber(std::string_view word, int64_t min, int64_t max);

// The decimal text of a number: "-" first when negative, no blanks or zeros in front.
std::string_view DecimalText(int64_t value, char (&buffer)[24]);
