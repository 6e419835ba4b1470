// Drawing the screen model on an ANSI terminal: CP437 glyphs as UTF-8, PC
// colours as SGR foreground colours, cursor-addressed writes only.
#pragma once

#include <string>

#include "screen/screen.h"

// What the terminal shows of the colour; -1: not known, not yet set.
struct AnsiState {
  int colour = -1;
  bool colours = true;  // false: the layout only, no colour sequence (NO_COLOR)
};

// The escape sequences that bring a terminal up to date with the model's
// changes, ending with the cursor where the model has it.
std::string RenderChanges(const Screen& screen, AnsiState& state);
// The sequences for the end of the run: the cursor as in the model, the
// terminal's default foreground colour, and a line end when the cursor is
// not in column 1, so that the shell's prompt starts on a line of its own.
std::string RenderFinish(const Screen& screen, AnsiState& state);
