// The status screen model: an 80x25 text console as the board's sysop sees it.
#include "screen/screen.h"
#include "checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Columns and rows count from 1, and the column comes first as in GotoXY, so {80, 25} is the last
// cell.
struct Pos {
  int column;
  int row;
};

// A test that needs its own start_colour sets it before calling ClearScreen itself, because that
// call paints the blank cells with it.
Screen Cleared() {
  Screen s;
  ClearScreen(s);
  return s;
}

TEST(ScreenModel, ClearBlanksEveryCellInTheStartColourAndHomesTheCursor) {
  Screen s;
  s.start_colour = 3;
  // Cursor, colour and text leave their cleared state first, so a ClearScreen that skipped one of
  // them would show. The blanks must take start_colour 3, not the light red set here.
  GotoXY(s, 40, 12);
  SetColour(s, kLightRed);
  WriteText(s, "left over");
  ClearScreen(s);
  ExpectCursor(s, 1, 1);
  for (int row = 1; row <= kScreenRows; ++row) {
    EXPECT_EQ(RowText(s, row), std::string(80, ' ')) << "row " << row;
    for (int column = 1; column <= kScreenColumns; ++column) ASSERT_EQ(CellAt(s, column, row).colour, 3);
  }
}

// Where the bytes of a text land and where the cursor ends.
struct WrapCase {
  const char* name;
  Pos start;
  std::string text;
  // A long text may list just its first and last cell: the 80 bytes of the whole row give {1, 3}
  // and {80, 3}. The loop tells the two forms apart by comparing the sizes.
  std::vector<Pos> cells;  // the cell of each byte, in order
  // The wrap happens as soon as column 80 is written, not at the next byte: "xyz" from column 78
  // of row 7 leaves the cursor at {1, 8}.
  Pos cursor;
};

TEST(ScreenModel, TextWrapsAtTheRightEdgeToColumnOneOfTheNextRow) {
  const std::vector<WrapCase> cases = {
      {"inside a row", {10, 5}, "abc", {{10, 5}, {11, 5}, {12, 5}}, {13, 5}},
      {"over the edge", {79, 1}, "abc", {{79, 1}, {80, 1}, {1, 2}}, {2, 2}},
      {"ends on the edge", {78, 7}, "xyz", {{78, 7}, {79, 7}, {80, 7}}, {1, 8}},
      {"whole row", {1, 3}, std::string(80, 'r'), {{1, 3}, {80, 3}}, {1, 4}},
      {"edge of row 24", {80, 24}, "pq", {{80, 24}, {1, 25}}, {2, 25}},
  };
  for (const WrapCase& c : cases) {
    SCOPED_TRACE(c.name);
    Screen s = Cleared();
    GotoXY(s, c.start.column, c.start.row);
    WriteText(s, c.text);
    ExpectCursor(s, c.cursor.column, c.cursor.row);
    if (c.cells.size() == c.text.size()) {
      for (size_t i = 0; i < c.text.size(); ++i)
        EXPECT_EQ(CellAt(s, c.cells[i].column, c.cells[i].row).ch, static_cast<uint8_t>(c.text[i])) << i;
    } else {  // first and last byte only
      EXPECT_EQ(CellAt(s, c.cells.front().column, c.cells.front().row).ch, static_cast<uint8_t>(c.text.front()));
      EXPECT_EQ(CellAt(s, c.cells.back().column, c.cells.back().row).ch, static_cast<uint8_t>(c.text.back()));
    }
  }
}

// Marks rows 1, 2 and 25 so that a scroll shows.
Screen Marked() {
  Screen s = Cleared();
  GotoXY(s, 1, 1);
  WriteText(s, "first");
  GotoXY(s, 1, 2);
  WriteText(s, "second");
  GotoXY(s, 1, 25);
  WriteText(s, "last");
  return s;
}

std::string Row(std::string text) {
  // Pads to the full 80 columns that RowText returns; a longer text would be cut.
  text.resize(kScreenColumns, ' ');
  return text;
}

TEST(ScreenModel, WritingTheLastCellScrollsTheScreenUp) {
  Screen s = Marked();
  GotoXY(s, 80, 25);
  WriteText(s, "X");
  ExpectCursor(s, 1, 25);
  EXPECT_EQ(RowText(s, 1), Row("second"));
  // The X is stored before the scroll and rides up with its row; index 79 is column 80.
  EXPECT_EQ(RowText(s, 24), Row("last").replace(79, 1, "X"));
  EXPECT_EQ(RowText(s, 25), Row(""));
}

TEST(ScreenModel, LineEndOnTheLastRowScrollsTheScreenUp) {
  Screen s = Marked();
  GotoXY(s, 5, 25);
  LineEnd(s);
  ExpectCursor(s, 1, 25);
  EXPECT_EQ(RowText(s, 1), Row("second"));
  EXPECT_EQ(RowText(s, 24), Row("last"));
  EXPECT_EQ(RowText(s, 25), Row(""));

  // Above the last row a line end only moves the cursor.
  Screen t = Marked();
  GotoXY(t, 30, 10);
  LineEnd(t);
  ExpectCursor(t, 1, 11);
  EXPECT_EQ(RowText(t, 1), Row("first"));
}

TEST(ScreenModel, TextPastTheLastRowKeepsScrolling) {
  Screen s = Cleared();
  GotoXY(s, 1, 25);
  // The first 80 bytes fill row 25 and scroll, the next 80 do the same, so they end on rows 23 and
  // 24, and "end" stands on row 25 with the cursor in column 4.
  WriteText(s, std::string(160, 'a') + "end");
  ExpectCursor(s, 4, 25);
  EXPECT_EQ(RowText(s, 23), Row(std::string(80, 'a')));
  EXPECT_EQ(RowText(s, 24), Row(std::string(80, 'a')));
  EXPECT_EQ(RowText(s, 25), Row("end"));
}

TEST(ScreenModel, APositionOffTheScreenIsIgnored) {
  // One bad coordinate is enough to drop the whole move: {5, 0} must not take over column 5.
  const std::vector<Pos> off = {{0, 5},  {81, 5}, {-1, 5},  {5, 0},     {5, 26},
                                {5, -3}, {0, 0},  {81, 26}, {-80, -25}, {1000, 1}};
  for (const Pos p : off) {
    SCOPED_TRACE(testing::Message() << "GotoXY(" << p.column << ", " << p.row << ")");
    Screen s = Cleared();
    GotoXY(s, 7, 9);
    GotoXY(s, p.column, p.row);
    ExpectCursor(s, 7, 9);
    WriteText(s, "k");
    EXPECT_EQ(CellAt(s, 7, 9).ch, 'k');
  }
  // The corners themselves are on the screen.
  Screen s = Cleared();
  GotoXY(s, 80, 25);
  ExpectCursor(s, 80, 25);
  GotoXY(s, 1, 1);
  ExpectCursor(s, 1, 1);
}

TEST(ScreenModel, AColourChangesTheColourOfTheTextThatFollowsOnly) {
  Screen s;
  s.start_colour = 2;
  ClearScreen(s);
  SetColour(s, kLightRed);
  WriteText(s, "ab");
  SetColour(s, kLightBlue);
  EXPECT_EQ(CellAt(s, 1, 1).colour, kLightRed) << "cells already written keep their colour";
  EXPECT_EQ(CellAt(s, 3, 1).colour, 2) << "blank cells keep the console's colour";
  EXPECT_EQ(CellAt(s, 3, 1).ch, ' ');
  WriteText(s, "c");
  EXPECT_EQ(CellAt(s, 3, 1).colour, kLightBlue);
  EXPECT_EQ(CellAt(s, 3, 1).ch, 'c');
  ExpectCursor(s, 4, 1);  // setting a colour never moves the cursor
  for (int colour = 0; colour <= 15; ++colour) {
    SetColour(s, colour);
    // The cursor stands in column 4 at first and moves on by one with each z, so colour 15 lands
    // in column 19.
    WriteText(s, "z");
    EXPECT_EQ(CellAt(s, 4 + colour, 1).colour, colour);
  }
}

TEST(ScreenModel, ControlBytesInTextAreCellsNotActions) {
  Screen s = Cleared();
  WriteText(s, "keep");
  GotoXY(s, 5, 5);
  // The explicit length keeps the bytes after the NUL, where a plain literal would end. Thirteen
  // cells from column 5 put the cursor in column 18.
  const std::string text("\r\n\x1b[2J\0\a\b\t\x0c\x7f\xff", 13);
  WriteText(s, text);
  ExpectCursor(s, 18, 5);
  for (size_t i = 0; i < text.size(); ++i)
    EXPECT_EQ(CellAt(s, 5 + static_cast<int>(i), 5).ch, static_cast<uint8_t>(text[i])) << "byte " << i;
  EXPECT_EQ(RowText(s, 6), Row("")) << "the LF did not move to the next row";
  EXPECT_EQ(RowText(s, 1), Row("keep")) << "the ESC [2J cleared nothing";
}

}  // namespace
