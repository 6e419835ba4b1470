// Drawing the screen model on an ANSI terminal: CP437 glyphs as UTF-8, PC
// colours as SGR foreground colours, cursor-addressed writes only.
#pragma once

#include <cstdint>
#include <string>

struct Screen;

// The Unicode code point of the glyph a PC shows for a CP437 byte.
uint32_t Cp437Glyph(uint8_t byte);
// Appends the UTF-8 form of a CP437 byte's glyph.
void AppendGlyph(std::string& out, uint8_t byte);
// The SGR parameter for a PC text colour 0-15 (PC and ANSI orders differ).
int AnsiForeground(int pc_colour);

// What the terminal shows of the colour; -1: not known, not yet set.
struct AnsiState {
  int colour = -1;
};

// The escape sequences that bring a terminal up to date with the model,
// ending with the cursor where the model has it. Marks the model as shown.
std::string RenderChanges(Screen& screen, AnsiState& state);
// The sequences for the end of the run: the cursor as in the model and the
// terminal's default foreground colour.
std::string RenderFinish(const Screen& screen, AnsiState& state);
