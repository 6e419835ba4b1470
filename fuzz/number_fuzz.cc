// The numbers of the board's files and the command line: the scan fed byte by
// byte and fed in runs gives what the whole-word parse gives, and all give
// what the number rules give, for several ranges; the 32-bit conversion of
// the board file's lines and the conference argument follows the same rules;
// the decimal text of any value reads back as that value.
#include "util/number.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "settings/board.h"
#include "support.h"

namespace {

int64_t Int64At(const char* p) {
  uint64_t v = 0;
  for (int i = 0; i < 8; ++i) v = v << 8 | static_cast<unsigned char>(p[i]);
  int64_t out = 0;
  std::memcpy(&out, &v, sizeof out);
  return out;
}

// The text as printf writes it, and back to the value.
std::string_view CheckDecimalText(int64_t value, char (&buffer)[24]) {
  const std::string_view text = DecimalText(value, buffer);
  char expected[32];
  std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(value));
  FUZZ_CHECK(text == expected);
  FUZZ_CHECK(ParseNumber(text, INT64_MIN, INT64_MAX) == value);
  return text;
}

void CheckRange(std::string_view word, int64_t min, int64_t max) {
  const std::optional<int64_t> parsed = ParseNumber(word, min, max);
  FUZZ_CHECK(parsed == ModelNumber(word, min, max));
  NumberScan scan;
  for (char c : word) Feed(scan, c);
  FUZZ_CHECK(ScannedValue(scan, min, max) == parsed);
  // Fed in two runs, as a word that a refill of the reader cuts in two.
  for (size_t split : {size_t{1}, word.size() / 2, word.size() > 0 ? word.size() - 1 : 0}) {
    split = std::min(split, word.size());
    NumberScan runs;
    Feed(runs, word.substr(0, split));
    Feed(runs, word.substr(split));
    FUZZ_CHECK(ScannedValue(runs, min, max) == parsed);
  }
  if (!parsed) return;
  FUZZ_CHECK(*parsed >= min && *parsed <= max);
  // A word in its shortest decimal form is its own text.
  char buffer[24];
  const std::string_view text = CheckDecimalText(*parsed, buffer);
  const bool shortest = !word.empty() && word[0] != '+' && word.find('$') == std::string_view::npos &&
                        !(word.size() > 1 && (word[0] == '0' || word.substr(0, 2) == "-0"));
  if (shortest) FUZZ_CHECK(text == word);
}

}  // namespace

// Byte 0: bit 0 takes a range from the next 16 bytes as well. The rest is the
// word; its first 64 bytes are also read as 64-bit values for their text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  std::string_view word(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool own_range = (data[0] & 1) && word.size() >= 16;
  int64_t lo = INT64_MIN, hi = INT64_MAX;
  if (own_range) {
    lo = Int64At(word.data());
    hi = Int64At(word.data() + 8);
    if (lo > hi) std::swap(lo, hi);
    word.remove_prefix(16);
  }
  CheckRange(word, INT64_MIN, INT64_MAX);
  CheckRange(word, INT32_MIN, INT32_MAX);
  CheckRange(word, 0, 0);
  if (own_range) CheckRange(word, lo, hi);

  FUZZ_CHECK(ConvertNumber(word) == ModelConvert(word));

  for (size_t i = 0; i + 8 <= word.size() && i < 64; i += 8) {
    char buffer[24];
    CheckDecimalText(Int64At(word.data() + i), buffer);
  }
  return 0;
}
