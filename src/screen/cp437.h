// Code page 437 as a PC shows it: the glyph of every byte, control bytes
// included, for drawing the model or a display file on a Unicode device.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point of the glyph a PC shows for a CP437 byte.
uint32_t Cp437Glyph(uint8_t byte);
// Appends the UTF-8 form of a code point below 0x10000.
void AppendUtf8(std::string& out, uint32_t code_point);
// Appends the UTF-8 form of a CP437 byte's glyph.
void AppendGlyph(std::string& out, uint8_t byte);
