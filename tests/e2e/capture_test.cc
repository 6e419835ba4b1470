// The reading of tmux's capture: if it misplaces a cell or a colour, every
// screen test after it would judge the wrong thing.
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
