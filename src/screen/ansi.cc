/*
 * Turns the cells marked dirty in the model into one string of cursor moves, colour changes and
 * glyphs. AnsiState carries the last colour sent from one call to the next, so a colour goes out
 * only when it changes. The dirty record is only read here and stays set until ClearChanges.
 */
#include "screen/ansi.h"

#include "screen/colours.h"
#include "screen/cp437.h"

namespace {

void AppendCursor(std::string& out, int column, int row) {
  out += "\x1b[" + std::to_string(row) + ';' + std::to_string(column) + 'H';
}

}  // namespace

std::string RenderChanges(const Screen& screen, AnsiState& state) {
  std::string out;
  if (screen.cleared) out += "\x1b[H\x1b[2J";
  for (int row = 1; row <= kScreenRows; ++row) {
    const int from = screen.dirty_from[static_cast<size_t>(row - 1)];
    const int to = screen.dirty_to[static_cast<size_t>(row - 1)];
    // Columns count from 1, so 0 means an untouched row.
    if (from == 0) continue;
    AppendCursor(out, from, row);
    for (int column = from; column <= to; ++column) {
      const Cell& cell = CellAt(screen, column, row);
      if (state.colours && cell.colour != state.colour) {
        // Light red, 12, has ANSI index 9 and goes out as 91.
        out += "\x1b[" + std::to_string(AnsiForeground(cell.colour)) + 'm';
        state.colour = cell.colour;
      }
      AppendGlyph(out, cell.ch);
    }
  }
  AppendCursor(out, screen.column, screen.row);
  return out;
}

std::string RenderFinish(const Screen& screen, AnsiState& state) {
  std::string out;
  AppendCursor(out, screen.column, screen.row);
  if (state.colours) out += "\x1b[39m";
  state.colour = -1;
  if (screen.column != 1) out += "\r\n";
  return out;
}
