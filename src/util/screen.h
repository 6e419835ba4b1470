// The status screen: an 80x25 text console with a cursor and a text colour.
// Pure model; a terminal shows it through the platform layer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// The PC text colours in use.
inline constexpr int kRed = 4;
inline constexpr int kLightGrey = 7;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightRed = 12;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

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
void Write(Screen& screen, std::string_view text);
// Cursor to column 1 of the next row; on the last row the screen scrolls up.
void LineEnd(Screen& screen);
// Treats everything as shown, for text that reached the terminal by other means.
void ForgetChanges(Screen& screen);

// The cell at a column and row counted from 1.
const Cell& CellAt(const Screen& screen, int column, int row);
// The 80 bytes of a row, for tests and diagnostics.
std::string RowText(const Screen& screen, int row);
