// Names of today's boards: a bare name whose bytes are UTF-8 text is shown
// as the same text in code page 437, by tables of the list's own, the same
// on every platform and whatever the system's locale.
#pragma once

#include <cstddef>
#include <string_view>

// True when the bytes are valid UTF-8 (shortest forms, no surrogates, up to
// U+10FFFF) and hold at least one character of two bytes or more. Any other
// name is code page 437 bytes already.
bool IsUtf8Text(std::string_view bytes);

// The bytes less a character cut short at their end: a name kept to its
// first 255 bytes may end in the middle of one.
std::string_view WithoutCutCharacter(std::string_view bytes);
// The bytes less what a character cut short at their start left of it: the
// end of a long name may start in the middle of one.
std::string_view WithoutCutCharacterAtStart(std::string_view bytes);

// Writes the UTF-8 text at `out` as code page 437, one byte for each
// character, so never more bytes than the text has, in upper case: every character is upper-cased where its upper
// case is in the code page (ü as Ü, é as É), kept where only it is (ß, µ),
// written as its letter without the accent where the code page lacks both
// (À as A, Ł as L), and as "_" where nothing serves (CJK, an emoji, a
// combining mark standing alone). A combining mark behind a letter is the
// letter's accent, and goes with it. ASCII stays as it is for the name rule
// that follows. The text must be IsUtf8Text. Returns the bytes written.
size_t Utf8AsCp437(std::string_view utf8, char* out);
