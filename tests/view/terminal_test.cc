// The real viewer on a real terminal (tmux, 80x25): the glyphs and both
// colours of each cell as the @X codes say, and the terminal's own colours
// back after the run.
#include <gtest/gtest.h>

#include <string>

#include "view_support.h"

namespace {

// These are the PC numbers of the @X digits, not the ANSI ones: blue is 1 and red 4, and a bright
// colour is its dark one plus 8.
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kRed = 4, kLightGrey = 7, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
              kLightRed = 12, kYellow = 14, kWhite = 15;

// Every cell of columns [first, last] of a row shows these glyphs in these colours.
::testing::AssertionResult Shows(const Pane& pane, int row, int first, const std::string& glyphs, int foreground,
                                 int background) {
  int column = first;
  // The string advances by bytes and the pane by columns, one column for each character. Empty
  // text compares no cell and succeeds.
  for (size_t at = 0; at < glyphs.size(); ++column) {
    const auto lead = static_cast<unsigned char>(glyphs[at]);
    // The lead byte tells how long a UTF-8 character is: U+2550 starts with 0xE2 and takes 3
    // bytes, U+00BB starts with 0xC2 and takes 2, ASCII takes 1.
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
  return ::testing::AssertionSuccess();
}

// The shell's END after the run stands in the terminal's own colours.
::testing::AssertionResult EndsInOwnColours(const Pane& pane, int row) {
  // The whole row has to be END, so text left over from the viewer fails here before the colours
  // are looked at.
  if (pane.Row(row) != "END") return ::testing::AssertionFailure() << "row " << row << ": \"" << pane.Row(row) << "\"";
  return Shows(pane, row, 1, "END", kDefaultColour, kDefaultColour);
}

TEST(Terminal, TheExampleListInItsColours) {
  const Pane pane = ShowOnTerminal({DataFile("UPLOADS.3")});
  // Fatal, with the capture shown: after a failed run the cell checks below would only add noise.
  ASSERT_EQ(pane.exit_code, 0) << pane.capture;
  EXPECT_TRUE(Shows(pane, 1, 1, "[", kLightCyan, kBlack));
  EXPECT_TRUE(Shows(pane, 1, 2, "Brindlemoor V0.12", kLightBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 1, 67, "]", kLightCyan, kBlack));
  EXPECT_EQ(pane.Row(2), "");
  EXPECT_TRUE(Shows(pane, 3, 1, "\u250c", kYellow, kBlack));
  EXPECT_TRUE(Shows(pane, 3, 2, "\u2500", kLightBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 3, 3, "\u2550\u2550\u2550", kBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 3, 71, "\u2510", kYellow, kBlack));
  EXPECT_TRUE(Shows(pane, 4, 1, "\u2502", kLightBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 4, 3, "\u00bb", kBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 4, 5, "[", kLightCyan, kBlack));
  EXPECT_TRUE(Shows(pane, 4, 6, "TETRIX21.ZIP", kWhite, kBlack));
  EXPECT_TRUE(Shows(pane, 4, 20, "\u03c6", kBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 5, 22, "[", kLightCyan, kBlack));
  EXPECT_TRUE(Shows(pane, 5, 23, "    MAPS.LZH", kWhite, kBlack));
  EXPECT_TRUE(Shows(pane, 7, 54, "By Kelvorandis", kYellow, kBlack));
  EXPECT_TRUE(Shows(pane, 9, 1, "Total Size \u00bb ", kLightBlue, kBlack));
  EXPECT_TRUE(Shows(pane, 9, 15, " 3.909.810", kWhite, kBlack));
  EXPECT_TRUE(Shows(pane, 9, 25, "]", kBlue, kBlack));
  EXPECT_TRUE(EndsInOwnColours(pane, 10));
}

TEST(Terminal, BackgroundsBlinkAndTheKeptAttribute) {
  TempDir dir;
  WriteFile(dir / "colours",
             "start@X1Eblue@X9Fblink@X00@X4Cred@XFFback@XFFagain\r\n"
             "@X20  @X07grey\r\n");
  // The @X00 comes while 9F is current and stores it. Red is then drawn in 4C, and both @XFF bring
  // back 9F: bringing it back does not use it up. The first row fills columns 1 to 26, since the
  // codes take none.
  const Pane pane = ShowOnTerminal({dir / "colours"});
  ASSERT_EQ(pane.exit_code, 0) << pane.capture;
  // Before the first code the text has the terminal's own colours, which are not the same as grey
  // on black.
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
  // Had the escape sequences been sent, the screen would have been cleared and this row lost.
  // Drawn, they take 4 and 3 columns and the four control bytes one each, so "end" starts in
  // column 12.
  EXPECT_EQ(pane.Row(1), "\u2190[2J\u2190[H\u2022\u25cb\u25d8\u2302end");
  EXPECT_TRUE(Shows(pane, 1, 12, "end", kLightGreen, kBlack));
  EXPECT_EQ(pane.Row(2), std::string(80, 'a'));
  // Of the 90 a's, 80 fill row 2 and 10 go on here; the code between them and the b's takes no
  // column.
  EXPECT_EQ(pane.Row(3), std::string(10, 'a') + std::string(10, 'b'));
  // The 0A set in the first line holds across its line end and across the wrap, until the 0C.
  EXPECT_TRUE(Shows(pane, 2, 1, std::string(80, 'a'), kLightGreen, kBlack));
  EXPECT_TRUE(Shows(pane, 3, 1, std::string(10, 'a'), kLightGreen, kBlack));
  EXPECT_TRUE(Shows(pane, 3, 11, "bbbbbbbbbb", kLightRed, kBlack));
  EXPECT_EQ(pane.Row(4), std::string(80, 'c'));
  // The line of exactly 80 is followed directly by this one: neither the viewer nor the terminal
  // adds an empty row.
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
  // An empty NO_COLOR counts as not set, and an option on the command line wins over the
  // environment.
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
    // The glyphs are the same in every case; only the colours depend on the options and the
    // environment.
    EXPECT_EQ(pane.Row(4), "\u2502 \u00bb [TETRIX21.ZIP] \u03c6 [ANSIVIEW.ARJ] \u03c6 [QMODEM45.ZIP] \u03c6 [DOOMWAD3.ZIP] \u2502")
        << c.name;
    if (c.coloured) {
      EXPECT_TRUE(Shows(pane, 4, 6, "TETRIX21.ZIP", kWhite, kBlack)) << c.name;
    } else {
      // The row's own text is read back and compared with itself, so only the colours can fail
      // here. Row 2 of the list is empty and has nothing to compare.
      for (int row = 1; row <= 9; ++row)
        EXPECT_TRUE(Shows(pane, row, 1, pane.Row(row), kDefaultColour, kDefaultColour)) << c.name;
    }
    EXPECT_TRUE(EndsInOwnColours(pane, 10)) << c.name;
  }
}

TEST(Terminal, AMissingFileIsNamedBetweenTheOthers) {
  TempDir dir;
  WriteFile(dir / "one", "@X0Eone\r\n");
  const Pane pane = ShowOnTerminal({dir / "one", dir / "gone", dir / "one"});
  // One missing file makes the whole run fail, though the files around it are still shown.
  EXPECT_EQ(pane.exit_code, 1);
  EXPECT_TRUE(Shows(pane, 1, 1, "one", kYellow, kBlack));
  // The division binds before the additions, so the path is joined first. The message in row 2
  // also shows that the first file reached the terminal before the error was written.
  EXPECT_EQ(pane.Row(2), "uploads-view: " + dir / "gone" + ": No such file or directory");
  // The yellow of the first file must not run on into the message.
  EXPECT_TRUE(Shows(pane, 2, 1, "uploads-view:", kDefaultColour, kDefaultColour));
  EXPECT_TRUE(Shows(pane, 3, 1, "one", kYellow, kBlack));
}

}  // namespace
