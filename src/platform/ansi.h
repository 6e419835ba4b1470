// Drawing the screen model on an ANSI terminal: CP437 glyphs as UTF-8, PC
// colours as SGR foreground colours, cursor-addressed writes only.
#pragma once

#include <string>

#include "screen/screen.h"

// What the terminal shows of the colour; -1: not known, not yet set.
struct AnsiState {
  int colour = -1;
};

// The escape sequences that bring a terminal up to date with the model's
// changes, ending with the cursor where the model has it.
std::string RenderChanges(const Screen& screen, AnsiState& state);
// The sequences for the end of the run: the cursor as in the model and the
// terminal's default foreground colour.
std::string RenderFinish(const Screen& screen, AnsiState& state);
