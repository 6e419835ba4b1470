// The size total's text: the digits in groups of three joined by ".", the
// sign in front, and right-aligned in 10 columns unless it is longer; for
// 64-bit values and for the wide totals of 128 bits.
#include "list/sizes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "support.h"

namespace {

void Check(int64_t value) {
  const std::string text = FormatThousands(value);
  char digits[32];
  std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(value));
  std::string undotted;
  for (char c : text)
    if (c != '.') undotted += c;
  FUZZ_CHECK(undotted == digits);

  // After the sign: a group of one to three digits, then ".ddd" groups.
  size_t i = text[0] == '-' ? 1 : 0;
  const size_t first_dot = text.find('.', i);
  const size_t head = (first_dot == std::string::npos ? text.size() : first_dot) - i;
  FUZZ_CHECK(head >= 1 && head <= 3);
  for (i += head; i < text.size(); i += 4) {
    FUZZ_CHECK(text[i] == '.');
    FUZZ_CHECK(i + 3 < text.size());
    for (size_t k = i + 1; k <= i + 3; ++k) FUZZ_CHECK(text[k] >= '0' && text[k] <= '9');
  }
  FUZZ_CHECK(text == ModelThousands(value));

  const std::string padded = SizeText(TotalOf(value));
  FUZZ_CHECK(padded == (text.size() < 10 ? std::string(10 - text.size(), ' ') + text : text));
}

// A total of 128 bits, as a SIZE file's sum may grow: every digit shown.
void CheckWide(uint64_t high, uint64_t low) {
  const SizeTotal total{low, static_cast<int64_t>(high)};
  const Wide value = static_cast<Wide>(static_cast<int64_t>(high)) * (Wide{1} << 64) +
                           static_cast<Wide>(low);
  const std::string text = FormatThousands(total);
  FUZZ_CHECK(text == ModelThousands(value));
  FUZZ_CHECK(SizeText(total) == (text.size() < 10 ? std::string(10 - text.size(), ' ') + text : text));
}

}  // namespace

// Every eight bytes a value, big-endian; a shorter tail is one more.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (size_t i = 0; i + 8 <= size; i += 8) {
    uint64_t bits = 0;
    for (size_t k = 0; k < 8; ++k) bits = bits << 8 | data[i + k];
    int64_t value = 0;
    std::memcpy(&value, &bits, sizeof value);
    Check(value);
    // Small values too, where most real totals lie.
    Check(value % 1000000000);
    // This word as the high one of a wide total, the one before as the low.
    if (i >= 8) {
      uint64_t low = 0;
      for (size_t k = 0; k < 8; ++k) low = low << 8 | data[i - 8 + k];
      CheckWide(bits, low);
      CheckWide(bits % 4, low);  // just past the 64-bit range
    }
  }
  if (size % 8 != 0) {
    uint64_t bits = 0;
    for (size_t k = size - size % 8; k < size; ++k) bits = bits << 8 | data[k];
    Check(static_cast<int64_t>(bits));
  }
  return 0;
}
