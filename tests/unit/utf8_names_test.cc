// Names of today's boards as their cells show them: UTF-8 names written in
// code page 437 by the list's own tables, every other name its bytes.
#include <gtest/gtest.h>

#include <string>

#include "list/list_text.h"
#include "list/utf8_names.h"

namespace {

std::string Shown(std::string_view bare) {
  ShownName shown;
  ShowName(bare, shown);
  return shown.text;
}

TEST(ShowName, Utf8NamesInCodePage437AndEveryOtherNameAsItsBytes) {
  struct Case {
    const char* what;
    std::string bare, shown;
  } const cases[] = {
      {"a letter the code page has in upper case", "m\xC3\xBCsic.mod", "M\x9ASIC.MOD"},
      {"two of them", "r\xC3\xA9sum\xC3\xA9.txt", "R\x90SUM\x90.TXT"},
      {"ß stays", "stra\xC3\x9F" "e.zip", "STRA\xE1" "E.ZIP"},
      {"Ñ, and Ú without its accent", "\xC3\xB1" "and\xC3\xBA.mp3", "\xA5" "ANDU.MP3"},
      {"Latin-1 capitals it lacks: their letters", "\xC3\x80 la carte", "A LA CARTE"},
      {"Latin Extended-A: Ł, ó, ź", "\xC5\x81\xC3\xB3" "d\xC5\xBA.jpg", "LODZ.JPG"},
      {"Æ in upper case, Ø without its stroke", "\xC3\xA6\xC3\xB8", "\x92O"},
      {"ÿ becomes Y, Ÿ too", "\xC3\xBF\xC5\xB8", "YY"},
      {"ı and ſ", "\xC4\xB1\xC5\xBF", "IS"},
      {"the ligature Œ has no letter of its own", "\xC5\x92uvre", "_UVRE"},
      {"Greek: Γ and Σ in upper case, α and µ kept", "\xCE\xB3\xCF\x83\xCE\xB1\xC2\xB5", "\xE2\xE4\xE0\xE6"},
      {"CJK: one _ a character", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E.txt", "___.TXT"},
      {"an emoji of four bytes", "emoji\xF0\x9F\x98\x80.zip", "EMOJI_.ZIP"},
      {"a combining accent goes with its letter", "e\xCC\x81" "cole", "ECOLE"},
      {"a combining mark alone", "\xCC\x81start", "_START"},
      {"a symbol the code page has", "50\xC2\xBD.txt", "50\xAB.TXT"},
      {"a box glyph of the code page", "\xE2\x94\x80.ans", "\xC4.ANS"},
      {"a glyph of a control byte is no control byte", "\xE2\x98\xBA.txt", "_.TXT"},
      {"colour codes are disarmed after the decoding", "\xC3\xBC@X1F.zip", "\x9A_X1F.ZIP"},
      {"invalid UTF-8: code page 437 bytes", "caf\xE9.txt", "CAF\xE9.TXT"},
      {"a CP437 name above 0x7F", "\x81" "ber.txt", "\x81" "BER.TXT"},
      {"an overlong form is no UTF-8", "\xC0\xAF.txt", "\xC0\xAF.TXT"},
      {"a surrogate is no UTF-8", "\xED\xA0\x80.txt", "\xED\xA0\x80.TXT"},
      {"past U+10FFFF is no UTF-8", "\xF4\x90\x80\x80.txt", "\xF4\x90\x80\x80.TXT"},
      {"a lead byte cut short inside", "ab\xC3", "AB\xC3"},
      {"ASCII only", "plain.zip", "PLAIN.ZIP"},
  };
  for (const Case& c : cases) EXPECT_EQ(Shown(c.bare), c.shown) << c.what;
}

// A name's width is its characters: twelve of them in UTF-8 are one place,
// and a character cut by the 255 bytes kept of a name is passed over.
TEST(ShowName, TheWidthIsCountedInCharacters) {
  ShownName shown;
  ShowName("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.zip", shown);  // 20 bytes
  EXPECT_EQ(shown.text, std::string(8, '\x90') + ".ZIP");
  EXPECT_EQ(shown.places, 1u);
  std::string cut;
  for (int i = 0; i < 127; ++i) cut += "\xC3\xA9";
  cut += "\xC3";  // 255 bytes, the last character cut
  ShowName(cut, shown);
  EXPECT_EQ(shown.text, std::string(31, '\x90') + "~" + std::string(31, '\x90'));
  EXPECT_EQ(shown.places, 4u);
}

// Names wider than a cell take the places they need; wider than a row,
// they keep their beginning and their end around a "~".
TEST(ShowName, PlacesByWidthAndTheMiddleLeftOutOfARowTooNarrow) {
  struct Case {
    size_t width, places;
  } const cases[] = {{1, 1}, {12, 1}, {13, 2}, {29, 2}, {30, 3}, {46, 3}, {47, 4}, {63, 4}, {64, 4}, {300, 4}};
  for (const Case& c : cases) {
    ShownName shown;
    ShowName(std::string(c.width, 'a'), shown);
    EXPECT_EQ(shown.places, c.places) << c.width;
    EXPECT_EQ(shown.text.size(), std::min<size_t>(c.width, kRowNameRoom)) << c.width;
  }
  ShownName shown;
  ShowName("The_Very_Long_Linux_Upload_Name_Of_A_Demo_From_The_Year_2026.tar.gz", shown);
  EXPECT_EQ(shown.text, "THE_VERY_LONG_LINUX_UPLOAD_NAME~_DEMO_FROM_THE_YEAR_2026.TAR.GZ");
}

TEST(IsUtf8Text, ValidTextWithACharacterOfTwoBytesOrMore) {
  EXPECT_TRUE(IsUtf8Text("\xC3\xBC"));
  EXPECT_TRUE(IsUtf8Text("a\xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsUtf8Text("ascii"));
  EXPECT_FALSE(IsUtf8Text(""));
  for (const std::string bad : {"\x80", "\xC3", "\xC3" "a", "\xE0\x80\x80", "\xF5\x80\x80\x80", "\xFF"})
    EXPECT_FALSE(IsUtf8Text(bad)) << testing::PrintToString(bad);
}

}  // namespace
