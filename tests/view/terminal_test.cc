// The real viewer on a real terminal (tmux, 80x25): the glyphs and both
// colours of each cell as the @X codes say, and the terminal's own colours
// back after the run; the terminal gets the bytes a pipe gets.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/ascii_glyphs.h"
#include "view/render.h"
#include "view_support.h"

namespace {

// Runs the viewer inside tmux and compares the resulting Pane, cell by cell, with what the input's
// codes call for. A test names or writes its input, gets the Pane from ShowOnTerminal or
// RunOnTmux, then checks stretches of a row with Shows and the shell's next line with
// EndsInOwnColours. The numbers are those of the codes' hex digits, background first: @X1E is
// kYellow (14) on kBlue (1). Black set by a code is expected as kBlack, text without a colour as
// kDefaultColour, so the two must not be swapped.
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kRed = 4, kLightGrey = 7, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
              kLightRed = 12, kYellow = 14, kWhite = 15;

// Every cell of columns [first, last] of a row shows these glyphs in these colours.
::testing::AssertionResult Shows(const Pane& pane, int row, int first, const std::string& glyphs, int foreground,
                                 int background) {
  // Bytes and columns advance separately: three double-line glyphs are nine bytes but three
  // columns. This holds for glyphs one column wide.
  int column = first;
  for (size_t at = 0; at < glyphs.size(); ++column) {
    // Where char is signed, bytes above 127 would be negative and fail the comparisons below.
    const auto lead = static_cast<unsigned char>(glyphs[at]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    const std::string glyph = glyphs.substr(at, length);
    at += length;
    const PaneCell& cell = pane.At(column, row);
    if (cell.glyph != glyph || cell.foreground != foreground || cell.background != background)
      return ::testing::AssertionFailure()
             << "row " << row << " column " << column << ": \"" << cell.glyph << "\" in " << cell.foreground << " on "
             << cell.background << ", not \"" << glyph << "\" in " << foreground << " on " << background
             << "\nrow: \"" << pane.Row(row) << "\"";
  }
  // Empty text also ends here, with no cell looked at, so a blank row passes whatever its colours.
  return ::testing::AssertionSuccess();
}

// The shell's END after the run stands in the terminal's own colours.
::testing::AssertionResult EndsInOwnColours(const Pane& pane, int row) {
  // The whole row must be END, which also shows that the viewer left the cursor at the start of a
  // line.
  if (pane.Row(row) != "END") return ::testing::AssertionFailure() << "row " << row << ": \"" << pane.Row(row) << "\"";
  return Shows(pane, row, 1, "END", kDefaultColour, kDefaultColour);
}

TEST(Terminal, TheExampleListInItsColours) {
  const Pane pane = ShowOnTerminal({DataFile("UPLOADS.3")});
  ASSERT_EQ(pane.exit_code, 0) << pane.capture;
  EXPECT_TRUE(Shows(pane, 1, 1, "[", kLightCyan, kBlack));
  EXPECT_TRUE(Shows(pane, 1, 2, "Brindlemoor V0.12", kLightBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 1, 67, "]", kLightCyan, kBlack));
  EXPECT_EQ(pane.Row(2), "");
  EXPECT_TRUE(Shows(pane, 3, 1, "\u250c", kYellow, kBlack));
  EXPECT_TRUE(Shows(pane, 3, 2, "\u2500", kLightBlue, kBlack));
  // A sample of the rule, which runs on to column 69.
  EXPECT_TRUE(Shows(pane, 3, 3, "\u2550\u2550\u2550", kBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 3, 71, "\u2510", kYellow, kBlack));
  EXPECT_TRUE(Shows(pane, 4, 1, "\u2502", kLightBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 4, 3, "\u00bb", kBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 4, 5, "[", kLightCyan, kBlack));
  EXPECT_TRUE(Shows(pane, 4, 6, "TETRIX21.ZIP", kWhite, kBlack));
  EXPECT_TRUE(Shows(pane, 4, 20, "\u03c6", kBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 5, 22, "[", kLightCyan, kBlack));
  // The leading blanks are part of the check: their cells must carry the colours too.
  EXPECT_TRUE(Shows(pane, 5, 23, "    MAPS.LZH", kWhite, kBlack));
  EXPECT_TRUE(Shows(pane, 7, 54, "By Kelvorandis", kYellow, kBlack));
  EXPECT_TRUE(Shows(pane, 9, 1, "Total Size \u00bb ", kLightBlue, kBlack));
  // Ten glyphs fill columns 15 to 24, which puts the bracket at 25.
  EXPECT_TRUE(Shows(pane, 9, 15, " 3.909.810", kWhite, kBlack));
  EXPECT_TRUE(Shows(pane, 9, 25, "]", kBlue, kBlack));
  EXPECT_TRUE(EndsInOwnColours(pane, 10));
}

TEST(Terminal, BackgroundsBlinkAndTheKeptAttribute) {
  TempDir dir;
  // @X00 keeps the attribute in force, 9F, before @X4C changes it, and @XFF brings 9F back. The
  // second @XFF finds it still kept. By column: start 1 to 5, blue 6 to 9, blink 10 to 14, red 15
  // to 17, backagain 18 to 26.
  WriteFile(dir / "colours",
             "start@X1Eblue@X9Fblink@X00@X4Cred@XFFback@XFFagain\r\n"
             "@X20  @X07grey\r\n");
  const Pane pane = ShowOnTerminal({dir / "colours"});
  ASSERT_EQ(pane.exit_code, 0) << pane.capture;
  // Text before the first code has the terminal's own colours, not light grey on black.
  EXPECT_TRUE(Shows(pane, 1, 1, "start", kDefaultColour, kDefaultColour));
  EXPECT_TRUE(Shows(pane, 1, 6, "blue", kYellow, kBlue));
  // The blink bit shows as a bright background: light blue behind white.
  EXPECT_TRUE(Shows(pane, 1, 10, "blink", kWhite, kLightBlue));
  EXPECT_TRUE(Shows(pane, 1, 15, "red", kLightRed, kRed));
  EXPECT_TRUE(Shows(pane, 1, 18, "backagain", kWhite, kLightBlue));
  EXPECT_TRUE(Shows(pane, 2, 1, "  ", kBlack, kGreen));
  EXPECT_TRUE(Shows(pane, 2, 3, "grey", kLightGrey, kBlack));
  // No colour runs on past the text to the end of the row.
  EXPECT_TRUE(Shows(pane, 1, 27, "   ", kDefaultColour, kDefaultColour));
  EXPECT_TRUE(EndsInOwnColours(pane, 3));
}

TEST(Terminal, ControlBytesAreGlyphsAndLongLinesWrapAtEighty) {
  TempDir dir;
  // Clear the screen, home the cursor, ring the bell, a tab, a backspace: all
  // drawn; then a line of 100 columns and one of exactly 80.
  WriteFile(dir / "controls", "\x1b[2J\x1b[H\x07\x09\x08\x7f@X0Aend\r\n" + std::string(90, 'a') + "@X0C" +
                                   std::string(10, 'b') + "\r\n" + std::string(80, 'c') + "\r\nlast");
  const Pane pane = ShowOnTerminal({dir / "controls"});
  ASSERT_EQ(pane.exit_code, 0) << pane.capture;
  // Eleven glyphs stand before "end", one for each control or printable byte, hence column 12
  // below.
  EXPECT_EQ(pane.Row(1), "\u2190[2J\u2190[H\u2022\u25cb\u25d8\u2302end");
  EXPECT_TRUE(Shows(pane, 1, 12, "end", kLightGreen, kBlack));
  EXPECT_EQ(pane.Row(2), std::string(80, 'a'));
  // The line has 90 a's and 10 b's: 80 go on row 2, the other 10 a's and the b's on row 3.
  EXPECT_EQ(pane.Row(3), std::string(10, 'a') + std::string(10, 'b'));
  // No code precedes these a's on their own line: the green of @X0A carries over the line end, and
  // over the wrap to row 3.
  EXPECT_TRUE(Shows(pane, 2, 1, std::string(80, 'a'), kLightGreen, kBlack));
  EXPECT_TRUE(Shows(pane, 3, 1, std::string(10, 'a'), kLightGreen, kBlack));
  EXPECT_TRUE(Shows(pane, 3, 11, "bbbbbbbbbb", kLightRed, kBlack));
  EXPECT_EQ(pane.Row(4), std::string(80, 'c'));
  // The exactly full line before it adds no blank row, or this would stand on row 6. The file ends
  // without a line end, yet END still gets a row of its own.
  EXPECT_EQ(pane.Row(5), "last");
  EXPECT_TRUE(EndsInOwnColours(pane, 6));
}

TEST(Terminal, NoColourWhenAskedOrTheTerminalIsDumb) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> env;
    bool coloured;
  };
  const Case cases[] = {
      {"--plain", {"--plain"}, {}, false},
      {"NO_COLOR=1", {}, {"NO_COLOR=1"}, false},
      {"NO_COLOR empty", {}, {"NO_COLOR="}, true},
      {"TERM=dumb", {}, {"TERM=dumb"}, false},
      {"--ansi beats NO_COLOR", {"--ansi"}, {"NO_COLOR=1"}, true},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(DataFile("UPLOADS.3"));
    const Pane pane = ShowOnTerminal(args, c.env);
    EXPECT_EQ(pane.exit_code, 0) << c.name;
    // The glyphs are the same with and without colour, so this holds for all the cases.
    EXPECT_EQ(pane.Row(4), "\u2502 \u00bb [TETRIX21.ZIP] \u03c6 [ANSIVIEW.ARJ] \u03c6 [QMODEM45.ZIP] \u03c6 [DOOMWAD3.ZIP] \u2502")
        << c.name;
    if (c.coloured) {
      EXPECT_TRUE(Shows(pane, 4, 6, "TETRIX21.ZIP", kWhite, kBlack)) << c.name;
    } else {
      // Passing a row its own text makes the glyphs match by definition, which leaves the colours
      // as the thing tested.
      for (int row = 1; row <= 9; ++row)
        EXPECT_TRUE(Shows(pane, row, 1, pane.Row(row), kDefaultColour, kDefaultColour)) << c.name;
    }
    EXPECT_TRUE(EndsInOwnColours(pane, 10)) << c.name;
  }
}

// The bytes the terminal got, as the pane's output piped from tmux: its line
// discipline sends each line end as CR LF, and the viewer writes no CR.
std::string Received(const Pane& pane) {
  // Drops a CR only where an LF follows, so "a\r\nb\rc" becomes "a\nb\rc". A CR that the viewer
  // wrote elsewhere would stay and show up as a difference.
  std::string bytes;
  for (size_t at = 0; at < pane.raw.size(); ++at)
    if (!(pane.raw[at] == '\r' && at + 1 < pane.raw.size() && pane.raw[at + 1] == '\n')) bytes += pane.raw[at];
  return bytes;
}

TEST(Terminal, GetsTheBytesOfThePipe) {
  TempDir dir;
  // The line makes 110 glyphs: 5 from the controls, 4 of "blue", 100 blocks and the last one. The
  // wrap falls inside the blocks, after 71 of them, with a colour in force.
  WriteFile(dir / "controls", "\x1b[2J\x07@X1Eblue@X9F" + std::string(100, '\xdb') + "@X00@X4C\x85@XFF\r\n");
  struct Case {
    const char* name;
    std::vector<std::string> options;  // on the terminal
    std::vector<std::string> piped;    // through the pipe
    std::string file;
  };
  // Through a pipe the default form is plain, so the first case asks for --ansi there to match the
  // terminal's default. The last gives its two options in opposite orders.
  const Case cases[] = {
      {"the default on a terminal", {}, {"--ansi"}, DataFile("UPLOADS.3")},
      {"--ansi", {"--ansi"}, {"--ansi"}, DataFile("UPLOADS.long")},
      {"controls, colours and a wrap", {"--ansi"}, {"--ansi"}, dir / "controls"},
      {"7 bits in colour", {"--ascii", "--ansi"}, {"--ansi", "--ascii"}, DataFile("UPLOADS.3")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> piped = c.piped, shown = c.options;
    piped.push_back(c.file);
    shown.push_back(c.file);
    const ProcessResult pipe = RunViewer(piped);
    ASSERT_EQ(pipe.exit_code, 0) << c.name;
    TerminalOptions options;
    // Received reads pane.raw, so the run has to record the raw bytes.
    options.raw = true;
    const Pane pane = RunOnTmux(ViewBinary(), shown, options);
    ASSERT_EQ(pane.failure, "") << c.name << pane.capture;
    EXPECT_EQ(pane.exit_code, 0) << c.name;
    EXPECT_EQ(Received(pane), pipe.out) << c.name;
  }
}

// --ascii alone: 7 bits and no colour, on a terminal too. With --ansi: every
// cell in the colours --ansi gives it, its glyph the 7-bit form.
TEST(Terminal, SevenBitsPlainOrInTheColoursOfAnsi) {
  const Pane plain = ShowOnTerminal({"--ascii", DataFile("UPLOADS.3")});
  ASSERT_EQ(plain.exit_code, 0) << plain.capture;
  // 67 double-line cells with two glyphs at either side make 71 columns, the width of the UTF-8
  // box.
  EXPECT_EQ(plain.Row(3), "+-" + std::string(67, '=') + "-+");
  EXPECT_EQ(plain.Row(4), "| ? [TETRIX21.ZIP] ? [ANSIVIEW.ARJ] ? [QMODEM45.ZIP] ? [DOOMWAD3.ZIP] |");
  for (int row = 1; row <= 9; ++row)
    EXPECT_TRUE(Shows(plain, row, 1, plain.Row(row), kDefaultColour, kDefaultColour));
  EXPECT_TRUE(EndsInOwnColours(plain, 10));

  // Serves as the reference for the colours, cell against cell, in the loop below.
  const Pane ansi = ShowOnTerminal({"--ansi", DataFile("UPLOADS.3")});
  const Pane coloured = ShowOnTerminal({"--ansi", "--ascii", DataFile("UPLOADS.3")});
  ASSERT_EQ(coloured.exit_code, 0) << coloured.capture;
  // The expected glyphs come from the laid-out bytes put through AsciiGlyph, not from the viewer's
  // own output.
  const std::vector<ViewRow> rows = LayOut(ReadFile(DataFile("UPLOADS.3")));
  ASSERT_EQ(rows.size(), 9u);
  for (size_t row = 0; row < rows.size(); ++row) {
    std::string glyphs;
    for (const ViewCell& cell : rows[row]) glyphs += AsciiGlyph(cell.byte);
    // Pane rows come without trailing blanks, so the expected text is trimmed too. For a row of
    // blanks or none, npos + 1 wraps to 0 and gives an empty string.
    EXPECT_EQ(coloured.Row(static_cast<int>(row) + 1), glyphs.substr(0, glyphs.find_last_not_of(' ') + 1));
    // Runs to the terminal's edge, so colours past the end of the text are compared as well. Pane
    // rows and columns count from 1, rows of the layout from 0.
    for (int column = 1; column <= kTerminalColumns; ++column) {
      const PaneCell& seven = coloured.At(column, static_cast<int>(row) + 1);
      const PaneCell& utf8 = ansi.At(column, static_cast<int>(row) + 1);
      EXPECT_TRUE(seven.foreground == utf8.foreground && seven.background == utf8.background)
          << "row " << row + 1 << " column " << column;
    }
  }
  EXPECT_TRUE(EndsInOwnColours(coloured, 10));
}

// One bad file makes the exit code 1 but does not stop the run: the file after it is still shown.
TEST(Terminal, AMissingFileIsNamedBetweenTheOthers) {
  TempDir dir;
  WriteFile(dir / "one", "@X0Eone\r\n");
  const Pane pane = ShowOnTerminal({dir / "one", dir / "gone", dir / "one"});
  EXPECT_EQ(pane.exit_code, 1);
  EXPECT_TRUE(Shows(pane, 1, 1, "one", kYellow, kBlack));
  // Files and messages share the screen, so row 2 also proves that the first file's output was
  // written out before the error.
  EXPECT_EQ(pane.Row(2), "uploads-view: " + dir / "gone" + ": No such file or directory");
  // The yellow of the file before must be reset by then, or the message would take it on.
  EXPECT_TRUE(Shows(pane, 2, 1, "uploads-view:", kDefaultColour, kDefaultColour));
  EXPECT_TRUE(Shows(pane, 3, 1, "one", kYellow, kBlack));
}

}  // namespace
