// Models of the board's text formats, written byte by byte from their rules
// for clarity, never from the core: the tests and the fuzz targets hold the
// core's fast loops against them, so that a change in the core shows as a
// difference. Plain strings only, without GoogleTest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

std::string ModelUpper(std::string_view text);
// The bytes of `text` less CR, LF and Ctrl-Z: one line of a board file.
std::string OneLine(std::string_view text);
// True when `text` is lines each ended by CR LF, the last one too, with no
// other CR or LF and no Ctrl-Z: a file as the list is written.
bool CrLfText(std::string_view text);

// A configuration value is cut at 70 characters, the bare name of a FILES
// line (cut from the whole line) at 255.
inline constexpr size_t kValueWidth = 70;
inline constexpr size_t kFilesNameWidth = 255;

struct ModelLine {
  std::string text;  // the line, cut to the capacity
  size_t next = 0;   // the first byte not yet read
};
// The lines a reading loop gets from a file: read a line (CR, CR LF or a lone
// LF ends it; Ctrl-Z ends the file), stop when the file is at its end after
// it, or after `max_lines`. An empty file gives one empty line.
std::vector<ModelLine> ModelLines(std::string_view bytes, size_t capacity, size_t max_lines = SIZE_MAX);
// The same into `lines`, whose strings are reused: a target that reads the
// same long lines input after input allocates them once.
void ModelLines(std::string_view bytes, size_t capacity, size_t max_lines, std::vector<ModelLine>& lines);

// A word as a number: optional sign, then decimal digits whose value lies in
// [min, max], or "$" and one to eight hexadecimal digits, taken as a 32-bit
// two's-complement value (then the sign, then the range).
std::optional<int64_t> ModelNumber(std::string_view word, int64_t min, int64_t max);
// Blanks in front skipped, then a 32-bit number; anything else is 0.
int32_t ModelConvert(std::string_view text);
// A number wider than any sum of a SIZE file's sizes can grow.
__extension__ typedef __int128 Wide;
// SIZE.<n>: the first word of every line summed, a word that is no number
// adding 0, the sum exact.
Wide ModelSizeTotal(std::string_view bytes);
// Digits in groups of three joined by ".", the sign in front.
std::string ModelThousands(Wide value);
// Every "@" takes itself and the next three characters out; the character
// behind them is kept as it is, even an "@".
std::string ModelStripCodes(std::string_view text);
// The name of a FILES line: a drive (a letter and ":") off its start, then
// everything up to the last backslash or slash. The cell it shows as is
// InCell (expected_list.h).
std::string ModelExtractName(std::string_view line);

// The bare name of a FILES line as its cell takes it: ModelExtractName, its
// first 255 characters.
std::string ModelBareName(std::string_view line);
// The bare names of the uploads of a whole FILES file, in order: every line
// whose bare name holds a byte above the blank.
std::vector<std::string> ModelUploadNames(std::string_view files);
// True when the bytes hold a valid UTF-8 sequence of two bytes or more
// anywhere: a name that may be shown as UTF-8 text, which the models of
// code page 437 names do not spell.
bool ModelMayBeUtf8(std::string_view bytes);
// The widest line of a list, in the columns a caller sees: its bytes less
// the "@X" colour codes of two hexadecimal digits.
size_t ModelWidestLine(std::string_view list);
