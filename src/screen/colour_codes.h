// The board's colour codes in display files: "@X" and two hexadecimal
// digits, background then foreground. Three readers ask about them for three
// reasons: the viewer shows what the board does with a code, the list
// disarms what an uploader's name could make into one, and the empty-day
// box counts a text's width as the board's own lister always has.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace colour_code {

// The characters of one code; the list's layout counts every code as this long.
inline constexpr size_t kLength = 4;
// The byte a code starts with.
inline constexpr char kStart = '@';

// True for the letter of a code as the board reads it: upper case only.
constexpr bool IsLetter(char c) { return c == 'X'; }
// The attribute (background * 16 + foreground) of the code `text` starts
// with, or -1 when it starts with none.
int AttributeAt(std::string_view text);
// True when `text` starts with what some board could take for a code: "@X"
// or "@x" and two hexadecimal digits. Names of uploads are disarmed by this
// wider rule, so that no board acts on them.
bool MayActAsCode(std::string_view text);
// A text less the codes the board acts on ("@X" and two hexadecimal
// digits), every other byte kept: what a caller reads of it.
std::string WithoutCodes(std::string_view text);
// A text less its codes as the list counts them: every "@" takes itself and
// the next three characters out, whatever they are; the scan never looks
// again at a position it has passed, so a code right behind a removed one
// stays.
std::string StripCodes(std::string_view text);

}  // namespace colour_code
