// The status screen: an 80x25 text console with a cursor and a text colour.
// Pure model: it keeps the record of what changed, a display reads that
// record to draw, and the model clears it once the display has drawn.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "screen/colours.h"

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;


// One character cell: a CP437 byte and its text colour.
struct Cell {
  uint8_t ch = ' ';
  uint8_t colour = kLightGrey;
};

struct Screen {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  int column = 1;  // cursor, counted from 1
  int row = 1;
  uint8_t colour = kLightGrey;        // colour of the next text
  uint8_t start_colour = kLightGrey;  // the console's colour before the run
  // What the terminal has not seen yet: columns [from, to] of each row, and
  // whether the whole screen was cleared.
  std::array<uint8_t, kScreenRows> dirty_from{};
  std::array<uint8_t, kScreenRows> dirty_to{};
  bool cleared = false;
};

// Blanks every cell in the console's start colour; cursor to column 1, row 1.
void ClearScreen(Screen& screen);
// Moves the cursor; a position off the screen is ignored.
void GotoXY(Screen& screen, int column, int row);
// Sets the colour of the text that follows (0 to 15; the background stays).
void SetColour(Screen& screen, int colour);
// Writes bytes from the cursor; each byte is a glyph, control bytes included.
// At the right edge the text goes on at column 1 of the next row.
void WriteText(Screen& screen, std::string_view text);
// Cursor to column 1 of the next row; on the last row the screen scrolls up.
void LineEnd(Screen& screen);
// Marks everything as shown: after a display has drawn the changes, or for
// text that reached the terminal by other means.
void ClearChanges(Screen& screen);

// Writes a text centred on a row, in the current colour: column (80 - length)
// div 2. From 79 characters on that column is off the screen and the cursor
// does not move at all; the text starts wherever the cursor stands.
void WriteCentered(Screen& screen, std::string_view text, int row);

// The rows that hold text, each as a line of UTF-8 with its trailing blanks
// dropped and a line end: the screen for a reader with no terminal.
std::string TextRows(const Screen& screen);

// The cell at a column and row counted from 1.
const Cell& CellAt(const Screen& screen, int column, int row);
