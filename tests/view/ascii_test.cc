// The 7-bit forms of the glyphs, and the renderer writing them: one printable
// ASCII character a glyph, in every form, the colours and the rows as in
// UTF-8.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "screen/ascii_glyphs.h"
#include "screen/cp437.h"
#include "view/render.h"

namespace {

// Maps bytes one at a time, so the result has as many characters as the input has bytes, an
// embedded NUL included. The cast keeps a byte such as 0xB3 at 179 where plain char is signed.
std::string AsciiOf(const std::string& bytes) {
  std::string out;
  for (const char c : bytes) out += AsciiGlyph(static_cast<uint8_t>(c));
  return out;
}

TEST(AsciiGlyph, EachKindOfGlyph) {
  struct Case {
    const char* name;
    // A std::string rather than a pointer, since the case for NUL gives its length of 2 by hand;
    // taken from a bare literal, it would end before its first byte.
    std::string bytes;
    std::string ascii;
  };
  // Both strings of a case run in parallel, byte n giving character n, so a byte added to one
  // needs its character in the other. The shades, for example, are three bytes and "###".
  const Case cases[] = {
      {"printable ASCII as it is", " !\"#09:?@AZ[\\]^_`az{|}~", " !\"#09:?@AZ[\\]^_`az{|}~"},
      {"the blanks of NUL and 0xFF", std::string("\x00\xff", 2), "  "},
      {"vertical lines │ ║", "\xb3\xba", "||"},
      {"horizontal lines ─ ═", "\xc4\xcd", "-="},
      {"single corners ┌ ┐ └ ┘", "\xda\xbf\xc0\xd9", "++++"},
      {"double corners ╔ ╗ ╚ ╝", "\xc9\xbb\xc8\xbc", "++++"},
      {"mixed corners ╒ ╓ ╕ ╖ ╘ ╙ ╛ ╜", "\xd5\xd6\xb8\xb7\xd4\xd3\xbe\xbd", "++++++++"},
      {"single tees and cross ├ ┤ ┬ ┴ ┼", "\xc3\xb4\xc2\xc1\xc5", "+++++"},
      {"double tees and cross ╠ ╣ ╦ ╩ ╬", "\xcc\xb9\xcb\xca\xce", "+++++"},
      {"mixed tees and crosses ╞ ╟ ╡ ╢ ╤ ╥ ╧ ╨ ╪ ╫", "\xc6\xc7\xb5\xb6\xd1\xd2\xcf\xd0\xd8\xd7", "++++++++++"},
      {"shades ░ ▒ ▓", "\xb0\xb1\xb2", "###"},
      {"blocks █ ▄ ▌ ▐ ▀ ■", "\xdb\xdc\xdd\xde\xdf\xfe", "######"},
      {"small accented letters ü é â ä à å ç ê ë è ï î ì", "\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8d",
       "ueaaaaceeeiii"},
      {"more small ones æ ô ö ò û ù ÿ á í ó ú ñ", "\x91\x93\x94\x95\x96\x97\x98\xa0\xa1\xa2\xa3\xa4", "aooouuyaioun"},
      {"capital accented letters Ç Ä Å É Æ Ö Ü Ñ", "\x80\x8e\x8f\x90\x92\x99\x9a\xa5", "CAAEAOUN"},
      {"sharp s ß", "\xe1", "s"},
      {"currency ¢ £ ¥ ₧ ƒ", "\x9b\x9c\x9d\x9e\x9f", "?????"},
      {"signs ª º ¿ ⌐ ¬ ½ ¼ ¡ « »", "\xa6\xa7\xa8\xa9\xaa\xab\xac\xad\xae\xaf", "??????????"},
      {"Greek α Γ π Σ σ µ τ Φ Θ Ω δ φ ε", "\xe0\xe2\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xeb\xed\xee", "?????????????"},
      {"mathematics ∞ ∩ ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ²",
       "\xec\xef\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xfb\xfc\xfd", "????????????????"},
      {"control bytes: faces, suits, notes, arrows", "\x01\x03\x07\x0d\x0e\x10\x18\x1a\x1b\x1d\x1f", "???????????"},
      {"the glyphs of LF, FF and CR, and DEL's house", "\x0a\x0c\x0d\x7f", "????"},
  };
  for (const Case& c : cases) EXPECT_EQ(AsciiOf(c.bytes), c.ascii) << c.name;
}

TEST(AsciiGlyph, EveryByteIsOnePrintableCharacterAndBoxesStayLines) {
  // An int counter, because a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) {
    const char ascii = AsciiGlyph(static_cast<uint8_t>(byte));
    const uint32_t glyph = Cp437Glyph(static_cast<uint8_t>(byte));
    EXPECT_TRUE(ascii >= 0x20 && ascii <= 0x7E) << "byte " << byte;
    // By the glyph's Unicode block: box drawing stays a line or a joint,
    // block elements a block.
    if (glyph >= 0x2500 && glyph <= 0x257F) {
      // Any of the four characters will do here; which glyph gets which one is settled by the
      // table in EachKindOfGlyph.
      EXPECT_NE(std::string("-=|+").find(ascii), std::string::npos) << "byte " << byte;
    }
    // The small square 0xFE is U+25A0, just past this range, so only the table above holds it to
    // '#'.
    if (glyph >= 0x2580 && glyph <= 0x259F) {
      EXPECT_EQ(ascii, '#') << "byte " << byte;
    }
  }
}

TEST(AsciiForm, TheRowsAndColoursOfUtf8InSevenBits) {
  struct Case {
    const char* name;
    ViewForm form;
    std::string bytes;
    // The whole output, line ends and closing reset included, as it is compared for equality.
    std::string expected;
  };
  const std::string reset = "\x1b[0m";
  // In the colour case @X1E gives 93;44, bright yellow on blue, and @X0A gives 92;40. The reset
  // stands before the line end because a colour is still set there, and once more at the end. The
  // ESC case leaves the default colour alone, so only the closing reset follows. In the wrap case
  // 83 glyphs make a row of 80 and one of 3.
  const Case cases[] = {
      {"a plain box", ViewForm::kPlain, "\xc9\xcd\xbb\r\n\xba\x84\xba\r\n\xc8\xcd\xbc", "+=+\n|a|\n+=+\n"},
      {"the colours stay", ViewForm::kAnsi, "@X1E\xda\xc4@X0A\xe1",
       "\x1b[93;44m+-\x1b[92;40ms" + reset + "\n" + reset},
      {"ESC drawn as a symbol", ViewForm::kAnsi, "\x1b[2J", "?[2J\n" + reset},
      {"a 7-bit page escapes as before", ViewForm::kHtml, "@X0E<\xb3>",
       "<pre>\n<span class=\"fE\">&lt;|&gt;</span>\n</pre>\n"},
      // 80 glyphs of two and three UTF-8 bytes take a row, as in UTF-8.
      {"the wrap at 80 glyphs", ViewForm::kPlain, std::string(80, '\x82') + std::string(3, '\xdb'),
       std::string(80, 'e') + "\n###\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Render(c.form, c.bytes, kViewBlockSize, ViewGlyphs::kAscii), c.expected) << c.name;
}

}  // namespace
