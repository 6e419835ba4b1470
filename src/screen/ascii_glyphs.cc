#include "screen/ascii_glyphs.h"

namespace {

// The glyphs of the bytes 0x80 to 0xFF, sixteen a line; the PC's glyphs of
// the line in the comment. The currency signs, the ordinal and quotation
// signs, Greek and mathematics keep no 7-bit look of their own.
constexpr char kHigh[] =
    "CueaaaaceeeiiiAA"  // 80 Ç ü é â ä à å ç ê ë è ï î ì Ä Å
    "EaAooouuyOU?????"  // 90 É æ Æ ô ö ò û ù ÿ Ö Ü ¢ £ ¥ ₧ ƒ
    "aiounN??????????"  // A0 á í ó ú ñ Ñ ª º ¿ ⌐ ¬ ½ ¼ ¡ « »
    "###|++++++|+++++"  // B0 ░ ▒ ▓ │ ┤ ╡ ╢ ╖ ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    "++++-++++++++=++"  // C0 └ ┴ ┬ ├ ─ ┼ ╞ ╟ ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    "+++++++++++#####"  // D0 ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫ ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    "?s??????????????"  // E0 α ß Γ π Σ σ µ τ Φ Θ Ω δ ∞ φ ε ∩
    "??????????????# "; // F0 ≡ ± ≥ ≤ ⌠ ⌡ ÷ ≈ ° ∙ · √ ⁿ ² ■ (no-break space)
static_assert(sizeof(kHigh) == 128 + 1, "one glyph for each byte from 0x80 on");

}  // namespace

char AsciiGlyph(uint8_t byte) {
  // Byte 0 shows as a blank; the other control bytes and DEL as symbols.
  if (byte == 0x00) return ' ';
  if (byte < 0x20 || byte == 0x7F) return '?';
  if (byte < 0x80) return static_cast<char>(byte);
  return kHigh[byte - 0x80];
}
