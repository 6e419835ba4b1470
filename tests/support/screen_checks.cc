/*
 * Compares the screen model with expected text, colour and cursor position, cell by cell and
 * counting from 1.
 */
#include "screen_checks.h"

#include <gtest/gtest.h>

std::string RowText(const Screen& s, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += static_cast<char>(CellAt(s, column, row).ch);
  return text;
}

std::string Row(std::string text) {
  // Text longer than a row is cut to its width as well.
  text.resize(kScreenColumns, ' ');
  return text;
}

// The first mismatch leaves this function only; the calling test goes on. Blanks in `text` are
// checked for colour too.
void ExpectAt(const Screen& s, int column, int row, const std::string& text, int colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Cell& cell = CellAt(s, column + static_cast<int>(i), row);
    ASSERT_EQ(cell.ch, static_cast<uint8_t>(text[i])) << "column " << column + static_cast<int>(i) << " row " << row;
    ASSERT_EQ(cell.colour, colour) << "column " << column + static_cast<int>(i) << " row " << row;
  }
}

void ExpectCursor(const Screen& s, int column, int row) {
  EXPECT_EQ(s.column, column) << "cursor column";
  EXPECT_EQ(s.row, row) << "cursor row";
}
