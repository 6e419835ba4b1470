// The reading of tmux's capture (the test kit's pane reader, which the
// viewer's tests use too): if it misplaces a cell or a colour, every screen
// test after it would judge the wrong thing.
#include <gtest/gtest.h>

#include "runs.h"

TEST(CaptureColours, AnsiNumbersMapBackToPcColours) {
  struct Case {
    int sgr;
    int pc;
  };
  const Case cases[] = {
      {30, 0}, {31, 4}, {32, 2}, {33, 6}, {34, 1}, {35, 5}, {36, 3}, {37, 7},
      {90, 8}, {91, 12}, {92, 10}, {93, 14}, {94, 9}, {95, 13}, {96, 11}, {97, 15},
      {39, -1}, {38, -1}, {40, -1}, {98, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(PcColourOfSgr(c.sgr), c.pc) << "SGR " << c.sgr;
}

TEST(CaptureParse, GlyphsColoursAndResetsLandInTheirCells) {
  // Colour carries over the line break; 0 and 39 fall back to the default;
  // a sequence of several parameters takes the last colour.
  const Pane s = ParsePane(
      "     \x1b[97m[A\xe2\x89\xa1]\n"
      "\n"
      "\x1b[94m\xe2\x96\xa0 \x1b[97mX\x1b[39mY\x1b[1;31mZ\x1b[0mQ\n"
      "\xc2\xbbW\n");
  EXPECT_EQ(s.Row(1), "     [A\xe2\x89\xa1]");
  EXPECT_EQ(s.At(6, 1).glyph, "[");
  EXPECT_EQ(s.At(8, 1).glyph, "\xe2\x89\xa1");
  EXPECT_EQ(s.At(9, 1).glyph, "]");
  EXPECT_EQ(s.At(5, 1).foreground, kDefaultColour);
  EXPECT_TRUE(InColour(s, 1, 6, 9, 15));
  EXPECT_EQ(s.Row(2), "");
  EXPECT_EQ(s.At(1, 3).glyph, "\xe2\x96\xa0");
  EXPECT_EQ(s.At(1, 3).foreground, 9);
  EXPECT_EQ(s.At(3, 3).foreground, 15);
  EXPECT_EQ(s.At(4, 3).foreground, kDefaultColour);
  EXPECT_EQ(s.At(5, 3).foreground, 4);
  EXPECT_EQ(s.At(6, 3).foreground, kDefaultColour);
  EXPECT_EQ(s.Row(4), "\xc2\xbbW");
  EXPECT_EQ(s.At(2, 4).glyph, "W");
  EXPECT_EQ(s.Row(25), "");
  EXPECT_FALSE(InColour(s, 3, 1, 5, 9));
}

TEST(CaptureParse, BackgroundsAndExtendedColoursLandInTheirCells) {
  // 39 and 49 reset one colour each, 0 both; 38/48 take an index of the
  // sixteen or none of them; the underline's colour (58) changes neither.
  const Pane s = ParsePane(
      "\x1b[44;97mA\x1b[39mB\x1b[101;30mC\x1b[49mD\x1b[0mE"
      "\x1b[38;5;12;48;5;6mF\x1b[38;5;200mG\x1b[48;2;1;2;3mH\x1b[0;58;5;33mI\x1b[58;2;0;9;9;9mJ\n");
  struct Cell {
    int column;
    const char* glyph;
    int foreground;
    int background;
  };
  const Cell cells[] = {
      {1, "A", 15, 1},
      {2, "B", kDefaultColour, 1},
      {3, "C", 0, 12},
      {4, "D", 0, kDefaultColour},
      {5, "E", kDefaultColour, kDefaultColour},
      {6, "F", 9, 3},  // indexes in ANSI order, as PC colours
      {7, "G", kOtherColour, 3},
      {8, "H", kOtherColour, kOtherColour},
      {9, "I", kDefaultColour, kDefaultColour},
      {10, "J", kDefaultColour, kDefaultColour},
  };
  for (const Cell& c : cells) {
    EXPECT_EQ(s.At(c.column, 1).glyph, c.glyph) << "column " << c.column;
    EXPECT_EQ(s.At(c.column, 1).foreground, c.foreground) << "column " << c.column;
    EXPECT_EQ(s.At(c.column, 1).background, c.background) << "column " << c.column;
  }
}
