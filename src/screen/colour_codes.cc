#include "screen/colour_codes.h"

#include "screen/cp437.h"

namespace colour_code {

namespace {

bool HexPair(std::string_view text) { return HexValue(text[2]) >= 0 && HexValue(text[3]) >= 0; }

}  // namespace

int AttributeAt(std::string_view text) {
  if (text.size() < kLength || text[0] != kStart || !IsLetter(text[1]) || !HexPair(text)) return -1;
  return HexValue(text[2]) * 16 + HexValue(text[3]);
}

bool MayActAsCode(std::string_view text) {
  return text.size() >= kLength && text[0] == kStart && AsciiUpper(text[1]) == 'X' && HexPair(text);
}

std::string WithoutCodes(std::string_view text) {
  std::string visible;
  for (size_t i = 0; i < text.size(); ++i) {
    if (AttributeAt(text.substr(i)) >= 0) {
      i += kLength - 1;
    } else {
      visible += text[i];
    }
  }
  return visible;
}

std::string StripCodes(std::string_view text) {
  std::string copy(text);
  const size_t length = copy.size();
  for (size_t i = 0; i < length; ++i)
    if (i < copy.size() && copy[i] == kStart) copy.erase(i, kLength);
  return copy;
}

}  // namespace colour_code
