// Code page 437 as a PC shows it: the glyph of every byte, control bytes
// included, for drawing the model or a display file on a Unicode device; and
// the two questions both programs ask of its ASCII half.
#pragma once

#include <cstdint>
#include <string>

// The Unicode code point of the glyph a PC shows for a CP437 byte.
uint32_t Cp437Glyph(uint8_t byte);
// The byte 0x20 to 0xFF whose glyph is the code point, or -1 where code page
// 437 has none above its control bytes (DEL's glyph included, which no text
// may hold).
int Cp437ByteOf(uint32_t code_point);
// Appends the UTF-8 form of a code point below 0x10000.
void AppendUtf8(std::string& out, uint32_t code_point);
// Appends the UTF-8 form of a CP437 byte's glyph.
void AppendGlyph(std::string& out, uint8_t byte);

// An ASCII letter a-z in upper case; every other byte, CP437's letters above
// 0x7F included, as it is. DOS names and the board's words match this way.
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// The value of a hexadecimal digit in either case, or -1 for any other byte.
constexpr int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
// The upper-case hexadecimal digit of a value 0 to 15.
constexpr char HexDigitOf(int value) { return "0123456789ABCDEF"[value & 0x0F]; }
