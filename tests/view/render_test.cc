// The renderer in-process: how the @X codes, the line ends, the control
// bytes and the 80-column wrap come out in each form.
#include <gtest/gtest.h>

#include <string>

#include "view/render.h"

namespace {

// Besides closing each coloured row, this stands once more after the last row of every file,
// coloured or not: a coloured "A" ends in reset, line end, reset.
const std::string kReset = "\x1b[0m";

// A row of the ANSI form that set a colour: reset before its line end.
std::string Coloured(const std::string& row) { return row + kReset + "\n"; }

// The first digit of a code is the background and the second the foreground, while the ANSI
// sequence names the foreground first: @X1E is 1 (blue, 44) behind E (yellow, 93), so "93;44".
TEST(AnsiForm, AttributesBecomeForegroundAndBackground) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;  // less the reset that ends every file
  };
  // @X00 and @XFF are no colours. In "@X0EA@X00@X1FB@XFFC" the @X00 stores 0E, B is drawn in 1F,
  // and @XFF brings 0E back for C. With nothing stored, @XFF returns to the state before the first
  // code, which is a bare reset. Bytes that form no whole code come out as text.
  const Case cases[] = {
      {"no code: the terminal's own colours", "A", "A\n"},
      {"background then foreground", "@X1EA", Coloured("\x1b[93;44mA")},
      {"lower-case digits", "@X4cA", Coloured("\x1b[91;41mA")},
      {"blink bit: bright background", "@X1EA@X9FB", Coloured("\x1b[93;44mA\x1b[97;104mB")},
      {"a blank takes its background", "@X20 ", Coloured("\x1b[30;42m ")},
      {"one sequence per change", "@X0EAB@X0EC@X0FD", Coloured("\x1b[93;40mABC\x1b[97;40mD")},
      {"@X00 keeps, @XFF brings back", "@X0EA@X00@X1FB@XFFC",
       Coloured("\x1b[93;40mA\x1b[97;44mB\x1b[93;40mC")},
      {"@X00 itself changes nothing", "@X0EA@X00B", Coloured("\x1b[93;40mAB")},
      {"@XFF before any @X00: the start", "@X0EA@XFFB", "\x1b[93;40mA\x1b[0mB\n"},
      {"the colour goes on in the next line", "@X0EA\r\nB", Coloured("\x1b[93;40mA") + Coloured("\x1b[93;40mB")},
      {"codes without a glyph show nothing", "A@X0E\r\n", "A\n"},
      {"too short for a code", "@X1", "@X1\n"},
      {"not hexadecimal", "@XG1A", "@XG1A\n"},
      {"a small x is no code", "@x0EA", "@x0EA\n"},
      {"an @ before a code", "@@X0EA", "@" + Coloured("\x1b[93;40mA")},
      {"half a code before the line end", "@X0\r\n@X0EA", "@X0\n" + Coloured("\x1b[93;40mA")},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderAnsi(c.bytes), c.expected + kReset) << c.name;
}

TEST(AnsiForm, EverySixteenColoursInPcOrder) {
  // PC: bit 0 blue, bit 1 green, bit 2 red; ANSI has red and blue swapped.
  const int ansi_of_pc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // The first eight colours count up from the base, the bright eight from 60 above it: ANSI 12 as
  // a foreground is 30 + 60 + 12 - 8 = 94.
  const auto sgr = [](int base, int ansi) { return std::to_string(ansi < 8 ? base + ansi : base + 60 + ansi - 8); };
  const char hex[] = "0123456789ABCDEF";
  for (int pc = 0; pc < 16; ++pc) {
    // Background pc, foreground 15 - pc: each colour once on either side.
    const std::string code = {'@', 'X', hex[pc], hex[15 - pc]};
    // For pc 1 the code is @X1E: foreground 14 is ANSI 11, so 93, and background 1 is ANSI 4, so
    // 44. The two digits add up to 15, so the loop never meets @X00 or @XFF, which would set no
    // colour.
    const std::string expected = "\x1b[" + sgr(30, ansi_of_pc[15 - pc]) + ";" + sgr(40, ansi_of_pc[pc]) + "mx";
    EXPECT_EQ(RenderAnsi(code + "x"), Coloured(expected) + kReset) << code;
  }
}

TEST(PlainForm, LineEndsControlBytesAndTheEndOfTheFile) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  // A last line without a line end gets one, but a file with nothing before its Ctrl-Z stays
  // empty. The literal after \x1a is split because the B would otherwise be read as a third
  // hexadecimal digit, and the control bytes need their length of 7 because one of them is NUL.
  const Case cases[] = {
      {"empty file", "", ""},
      {"CR LF", "A\r\nB\r\n", "A\nB\n"},
      {"lone CR", "A\rB", "A\nB\n"},
      {"lone LF", "A\nB", "A\nB\n"},
      {"LF CR: two line ends", "A\n\rB", "A\n\nB\n"},
      {"empty lines", "A\r\n\r\nB\r\n", "A\n\nB\n"},
      {"codes removed", "@X0BAB@X1FC", "ABC\n"},
      {"Ctrl-Z ends the file", "A\x1a" "B\r\n", "A\n"},
      {"Ctrl-Z alone", "\x1a", ""},
      {"ESC is drawn, never sent", "\x1b[2J\x1b[31mX", "\u2190[2J\u2190[31mX\n"},
      {"control bytes as PC glyphs", std::string("\x01\x07\x08\x09\x0c\x00\x7f", 7),
       "\u263a\u2022\u25d8\u25cb\u2640 \u2302\n"},
      {"box glyphs and the top half", "\xc9\xcd\xbb\xe0\xff", "\u2554\u2550\u2557\u03b1\u00a0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderPlain(c.bytes), c.expected) << c.name;
}

TEST(Wrap, LinesWiderThanEightyColumnsGoOnInTheNextRow) {
  struct Case {
    const char* name;
    std::string bytes;
    // Cells in each row from the top; 0 is an empty row.
    std::vector<size_t> row_widths;
  };
  const std::string a80(80, 'a');
  // A row breaks when an 81st glyph comes, not when the 80th is placed. So the first line end
  // after 80 glyphs only closes that row, and the second one makes the empty row of the last case.
  const Case cases[] = {
      {"exactly 80: one row", a80 + "\r\nB", {80, 1}},
      {"81: two rows", a80 + "b", {80, 1}},
      {"160: two rows", a80 + a80, {80, 80}},
      {"161: three rows", a80 + a80 + "c", {80, 80, 1}},
      {"codes take no column", std::string(40, 'a') + "@X0E@X1F@X00@XFF" + std::string(40, 'a'), {80}},
      {"codes after the 80th column", a80 + "@X0E\r\nB", {80, 1}},
      {"a line end after 80 adds no row", a80 + "\r\n\r\n", {80, 0}},
  };
  for (const Case& c : cases) {
    const std::vector<ViewRow> rows = LayOut(c.bytes);
    std::vector<size_t> widths;
    for (const ViewRow& row : rows) widths.push_back(row.size());
    EXPECT_EQ(widths, c.row_widths) << c.name;
  }
}

TEST(Wrap, TheColourGoesOnInTheWrappedRow) {
  const std::string text = "@X1E" + std::string(80, 'a') + "bc";
  // Each row ends in a reset, so the wrapped row has to set the colour again before "bc".
  EXPECT_EQ(RenderAnsi(text), Coloured("\x1b[93;44m" + std::string(80, 'a')) + Coloured("\x1b[93;44mbc") + kReset);
  const std::vector<ViewRow> rows = LayOut(text);
  // Fatal, because the next lines index the second row.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1][0].byte, 'b');
  EXPECT_EQ(rows[1][0].attribute, 0x1E);
}

TEST(HtmlForm, SpansCarryTheColoursAndTextIsEscaped) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string expected;
  };
  // Background 0 gets no class, so @X0E gives "fE" alone and @X1E gives "fE b1". Browsers drop a
  // line end directly after <pre>; the form writes one there itself, so that an empty first row of
  // the file is not the one lost.
  const Case cases[] = {
      {"no code: the page's own colours", "A<B", "<pre>\nA&lt;B\n</pre>\n"},
      {"a span per run", "@X1E<&>@X07x\"",
       "<pre>\n<span class=\"fE b1\">&lt;&amp;&gt;</span><span class=\"f7\">x&quot;</span>\n</pre>\n"},
      {"spans close at the line end", "@X0Ea\r\nb", "<pre>\n<span class=\"fE\">a</span>\n<span class=\"fE\">b</span>\n</pre>\n"},
      {"back to the start", "@X9Fa@XFFb", "<pre>\n<span class=\"fF b9\">a</span>b\n</pre>\n"},
      {"a first empty row survives the browser", "\r\nA", "<pre>\n\nA\n</pre>\n"},
      {"ESC drawn", "\x1b", "<pre>\n\u2190\n</pre>\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(RenderHtmlPre(c.bytes), c.expected) << c.name;
}

TEST(HtmlForm, APageStandsAlone) {
  const std::string page = HtmlPage("UPLOADS.3 <&>", {RenderHtmlPre("@X0Ea"), RenderHtmlPre("b")});
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\n", 0), 0u);
  EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
  EXPECT_NE(page.find("<title>UPLOADS.3 &lt;&amp;&gt;</title>"), std::string::npos);
  // The bodies go in as they are and in order; only the title is escaped.
  EXPECT_NE(page.find("<pre>\n<span class=\"fE\">a</span>\n</pre>\n<pre>\nb\n</pre>\n"), std::string::npos);
  EXPECT_NE(page.find(".fE { color: #FFFF55; }"), std::string::npos);
  EXPECT_NE(page.find(".b9 { background: #5555FF; }"), std::string::npos);
  // The page may load nothing from elsewhere, and "//" also catches addresses without a scheme.
  for (const char* outside : {"<script", "<link", "<img", "src=", "url(", "@import", "http:", "https:", "//"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  EXPECT_EQ(page.substr(page.size() - 8), "</html>\n");
}

}  // namespace
