// Code page 437 for a terminal that shows 7-bit ASCII only: every glyph as
// one printable ASCII character, so a row keeps its columns and a box its
// shape.
#pragma once

#include <cstdint>

// The 7-bit form of the glyph a PC shows for a CP437 byte: printable ASCII
// as it is; the blanks of 0x00 and 0xFF a space; the box lines '-', '|' and
// '=' for the double horizontal one, their corners, tees and crosses '+';
// shades, blocks and the small square '#'; an accented letter its bare
// letter (Æ 'A', æ 'a', ß 's'); every other glyph '?'.
char AsciiGlyph(uint8_t byte);
