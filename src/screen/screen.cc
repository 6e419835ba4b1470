/*
 * Keeps the cell grid, the cursor and, for each row, one span of columns changed since the last
 * ClearChanges. WriteText stores a cell, widens the row's span and steps the cursor, with NextRow
 * doing the wrap and the scroll. These functions keep the cursor on the grid, which At relies on
 * because it checks no bounds.
 */
#include "screen/screen.h"

#include "screen/cp437.h"

namespace {

Cell& At(Screen& s, int column, int row) {
  return s.cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
}

void MarkDirty(Screen& s, int column, int row) {
  auto& from = s.dirty_from[static_cast<size_t>(row - 1)];
  auto& to = s.dirty_to[static_cast<size_t>(row - 1)];
  // Writes at columns 5 and 40 leave the span 5 to 40, so the unchanged cells between them are
  // drawn again too.
  if (from == 0 || column < from) from = static_cast<uint8_t>(column);
  if (column > to) to = static_cast<uint8_t>(column);
}

void MarkAllDirty(Screen& s) {
  s.dirty_from.fill(1);
  s.dirty_to.fill(kScreenColumns);
}

void ScrollUp(Screen& s) {
  // From the top down, so that a row is copied before it is overwritten.
  for (int row = 1; row < kScreenRows; ++row)
    for (int column = 1; column <= kScreenColumns; ++column) At(s, column, row) = At(s, column, row + 1);
  for (int column = 1; column <= kScreenColumns; ++column) At(s, column, kScreenRows) = Cell{' ', s.colour};
  MarkAllDirty(s);
}

void NextRow(Screen& s) {
  s.column = 1;
  if (s.row == kScreenRows) {
    ScrollUp(s);
  } else {
    ++s.row;
  }
}

}  // namespace

void ClearScreen(Screen& s) {
  s.cells.fill(Cell{' ', s.start_colour});
  s.column = 1;
  s.row = 1;
  s.cleared = true;
  // Spans from before the clear are dropped: the display clears first, then draws only what was
  // written since.
  s.dirty_from.fill(0);
  s.dirty_to.fill(0);
}

void GotoXY(Screen& s, int column, int row) {
  if (column < 1 || column > kScreenColumns || row < 1 || row > kScreenRows) return;
  s.column = column;
  s.row = row;
}

void SetColour(Screen& s, int colour) { s.colour = static_cast<uint8_t>(colour & 0x0F); }

void WriteText(Screen& s, std::string_view text) {
  for (char c : text) {
    At(s, s.column, s.row) = Cell{static_cast<uint8_t>(c), s.colour};
    MarkDirty(s, s.column, s.row);
    // The wrap follows at once when column 80 is filled, so a text ending there on row 25 already
    // scrolls the screen.
    if (s.column == kScreenColumns) {
      NextRow(s);
    } else {
      ++s.column;
    }
  }
}

void LineEnd(Screen& s) { NextRow(s); }

void WriteCentered(Screen& s, std::string_view text, int row) {
  // 67 characters start at column 6. The signed length makes the column of an overlong text
  // negative, not huge.
  const int column = (kScreenColumns - static_cast<int>(text.size())) / 2;
  if (column >= 1 && column <= kScreenColumns && row >= 1 && row <= kScreenRows) GotoXY(s, column, row);
  WriteText(s, text);
}

void ClearChanges(Screen& s) {
  s.cleared = false;
  s.dirty_from.fill(0);
  s.dirty_to.fill(0);
}

std::string TextRows(const Screen& s) {
  std::string text;
  for (int row = 1; row <= kScreenRows; ++row) {
    int last = kScreenColumns;
    auto blank = [](uint8_t ch) { return ch == ' ' || ch == 0; };
    while (last >= 1 && blank(CellAt(s, last, row).ch)) --last;
    if (last == 0) continue;
    for (int column = 1; column <= last; ++column) AppendGlyph(text, CellAt(s, column, row).ch);
    text += '\n';
  }
  return text;
}

const Cell& CellAt(const Screen& s, int column, int row) {
  return s.cells[static_cast<size_t>((row - 1) * kScreenColumns + (column - 1))];
}
