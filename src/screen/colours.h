// The sixteen PC text colours, and their numbers in ANSI order.
#pragma once

// The PC text colours in use: bit 0 blue, bit 1 green, bit 2 red, bit 3 bright.
inline constexpr int kRed = 4;
inline constexpr int kLightGrey = 7;
inline constexpr int kLightBlue = 9;
inline constexpr int kLightRed = 12;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

// A PC colour 0-15 as an ANSI colour index 0-15 (bit 0 red, bit 2 blue): the
// red and blue bits trade places.
constexpr int AnsiIndex(int pc_colour) {
  const int c = pc_colour & 0x0F;
  return (c & 0x0A) | ((c & 1) << 2) | ((c & 4) >> 2);
}

// The SGR parameter that sets a PC colour as the foreground (30-37, 90-97).
constexpr int AnsiForeground(int pc_colour) {
  const int ansi = AnsiIndex(pc_colour);
  return ansi < 8 ? 30 + ansi : 90 + (ansi - 8);
}

// The SGR parameter that sets a PC colour as the background (40-47, 100-107).
constexpr int AnsiBackground(int pc_colour) { return AnsiForeground(pc_colour) + 10; }
