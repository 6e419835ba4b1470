#include "list/utf8_names.h"

#include <cstdint>

#include "screen/cp437.h"

namespace {

// The bytes a character's UTF-8 form takes after its lead byte, or -1 for
// a byte no character starts with.
int FollowerCount(unsigned char lead) {
  if (lead < 0x80) return 0;
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

// Decodes the character at `at` of valid UTF-8 and moves `at` past it.
uint32_t NextCharacter(std::string_view text, size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at++]);
  const int followers = FollowerCount(lead);
  uint32_t c = followers == 0 ? lead : lead & (0x3F >> followers);
  for (int i = 0; i < followers; ++i) c = c << 6 | (static_cast<unsigned char>(text[at++]) & 0x3F);
  return c;
}

// The upper case of a letter of Latin-1, Latin Extended-A or Greek, by
// Unicode's simple mapping; every other character as it is.
uint32_t UpperOf(uint32_t c) {
  if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0xFF) return 0x178;
  if (c == 0x131) return 'I';
  if (c == 0x17F) return 'S';
  // Latin Extended-A pairs its capitals and small letters: on the even code
  // point first, but for the runs that start on an odd one.
  const bool odd_first = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
  const bool even_first = (c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177);
  if ((even_first && c % 2 == 1) || (odd_first && c % 2 == 0)) return c - 1;
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3C9)) return c - 0x20;
  if (c == 0x3C2) return 0x3A3;  // final sigma
  return c;
}

// The letters of U+00C0 to U+017F without their accents, "_" for those that
// are no accented Latin letter (Æ, ×, Þ, Ĳ, Ŋ, Œ and the like).
constexpr std::string_view kBaseLetters =
    "AAAAAA_CEEEEIIIIDNOOOOO_OUUUUY__"   // U+00C0
    "AAAAAA_CEEEEIIIIDNOOOOO_OUUUUY_Y"   // U+00E0
    "AAAAAACCCCCCCCDDDDEEEEEEEEEEGGGG"   // U+0100
    "GGGGHHHHIIIIIIIIII__JJKK_LLLLLLL"   // U+0120
    "LLLNNNNNNN__OOOOOO__RRRRRRSSSSSS"   // U+0140
    "SSTTTTTTUUUUUUUUUUUUWWYYYZZZZZZS";  // U+0160
static_assert(kBaseLetters.size() == 0x180 - 0xC0);

// The letter without its accent, or 0 where the character has none.
char BaseLetter(uint32_t c) {
  if (c < 0xC0 || c >= 0x180 || kBaseLetters[c - 0xC0] == '_') return 0;
  return kBaseLetters[c - 0xC0];
}

bool IsCombiningMark(uint32_t c) { return c >= 0x300 && c <= 0x36F; }

}  // namespace

bool IsUtf8Text(std::string_view bytes) {
  bool wide = false;
  for (size_t at = 0; at < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    const int followers = FollowerCount(lead);
    if (followers < 0 || bytes.size() - at <= static_cast<size_t>(followers)) return false;
    for (int i = 1; i <= followers; ++i)
      if ((static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]) & 0xC0) != 0x80) return false;
    if (followers >= 2) {
      // Shortest forms only, no surrogates, nothing past U+10FFFF.
      const auto second = static_cast<unsigned char>(bytes[at + 1]);
      if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
          (lead == 0xF4 && second >= 0x90))
        return false;
    }
    wide |= followers > 0;
    at += static_cast<size_t>(followers) + 1;
  }
  return wide;
}

std::string_view WithoutCutCharacter(std::string_view bytes) {
  // The lead byte of the last character is at most three bytes from the end.
  for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((c & 0xC0) == 0x80) continue;
    const int followers = FollowerCount(c);
    if (followers >= static_cast<int>(back)) bytes.remove_suffix(back);
    break;
  }
  return bytes;
}

std::string_view WithoutCutCharacterAtStart(std::string_view bytes) {
  size_t cut = 0;
  while (cut < 3 && cut < bytes.size() && (static_cast<unsigned char>(bytes[cut]) & 0xC0) == 0x80) ++cut;
  // Only where what follows is UTF-8: a code page 437 name keeps its bytes.
  return IsUtf8Text(bytes.substr(cut)) ? bytes.substr(cut) : bytes;
}

size_t Utf8AsCp437(std::string_view utf8, char* out) {
  char* const start = out;
  bool after_letter = false;  // the last character written was a letter a mark may belong to
  for (size_t at = 0; at < utf8.size();) {
    const uint32_t c = NextCharacter(utf8, at);
    if (IsCombiningMark(c)) {
      if (!after_letter) *out++ = '_';
      continue;
    }
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
      after_letter = (c | 0x20) >= 'a' && (c | 0x20) <= 'z';
      continue;
    }
    const uint32_t upper = UpperOf(c);
    int byte = Cp437ByteOf(upper);
    if (byte < 0 && BaseLetter(upper) != 0) byte = static_cast<unsigned char>(BaseLetter(upper));
    if (byte < 0) byte = Cp437ByteOf(c);
    after_letter = byte >= 0;
    *out++ = byte >= 0 ? static_cast<char>(byte) : '_';
  }
  return static_cast<size_t>(out - start);
}
