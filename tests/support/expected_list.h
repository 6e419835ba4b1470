// The list file UPLOADS.<n> as the layout rules give it, spelled out by hand
// for the tests and the fuzz targets to hold against what a run wrote: the
// title naming the board, the box of cells four to a row, the credit rule and
// the total; on a day without uploads the no-uploads text between plain rules.
// Plain strings only, so the fuzz targets can share it without GoogleTest.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The configured values that show in the list; a Board's usual settings.
struct ListLook {
  std::string k1 = "@X0B";  // Klor1: the brackets of the title and of every cell
  std::string k2 = "@X09";  // Klor2: the title text, the single lines, the total line's words
  std::string k3 = "@X0F";  // Klor3: the file names and the total
  std::string k4 = "@X01";  // Klor4: the double rules, the row marks, the cell separators
  std::string k5 = "@X0E";  // Klor5: the corners and the credit
  std::string bbs_name = "Test Board";
};

// The no-uploads text of a Board's usual settings.
inline constexpr std::string_view kUsualNoUploads = "@X0ENO UPLOADS TODAY";

// Single lines, none with its CR LF.
// "[Brindlemoor V0.12 For <board> -=≡Marrowquist≡=- '95]" in its colours.
std::string ExpectedTitle(const ListLook& look = {});
// The box's upper rule with its corners.
std::string ExpectedTopRule(const ListLook& look = {});
// The box's lower rule with the credit and its corners.
std::string ExpectedCreditRule(const ListLook& look = {});
// The upper rule of the empty-day box: plain lines where the corners go.
std::string ExpectedPlainTopRule(const ListLook& look = {});
// The lower rule of the empty-day box.
std::string ExpectedPlainCreditRule(const ListLook& look = {});
// One cell: the name as it stands in the list, in brackets.
std::string ExpectedCell(const ListLook& look, std::string_view name);
// A row: "│ » ", the cells joined by " φ ", `blanks` blanks, " │".
std::string ExpectedRow(const ListLook& look, const std::vector<std::string>& names, size_t blanks = 0);
// "Total Size » [<total>] Bytes Uploaded", the total right-aligned in ten columns.
std::string ExpectedTotalLine(const ListLook& look, std::string_view total);

// A bare file name as its cell shows it: a-z upper case, every control
// byte, DEL and "@" that begins a colour code ("@X" and two of 0-9 A-F,
// after the upper-casing) made "_", a name wider than a row of 63 columns
// shortened to its first 31 and last 31 around a "~", right-aligned in the
// room of the places it takes: 12, 29, 46 or 63 columns. The name's bytes
// as code page 437: a UTF-8 name's text is the tests' own to spell.
std::string InCell(std::string_view name);
// The places of a row a name as InCell shows it takes, 1 to 4.
size_t PlacesOf(std::string_view cell_name);
// The blanks that complete a row of 1 to 3 places used, counted as if
// every cell were of a 12-character name `cell_width` characters wide with
// its codes; never past 79 columns.
size_t CompletionBlanks(int places, size_t cell_width);

// Whole files, CR LF after every line.
// The lines joined, each ended by CR LF.
std::string CrLfLines(const std::vector<std::string>& lines);
// The list file of these rows.
std::string ExpectedListFile(const ListLook& look, const std::vector<std::string>& rows, std::string_view total);
// The list file of these names (as InCell shows them), four places to a
// row, a name too wide for the places left on the next, the rows completed.
std::string ExpectedList(const ListLook& look, const std::vector<std::string>& names, std::string_view total);
// The empty-day file: the no-uploads text behind `indent` blanks.
std::string ExpectedEmptyDay(const ListLook& look, std::string_view text, size_t indent);
// The empty-day file of a Board's usual settings: the text centred by 27 blanks.
std::string ExpectedEmptyDay(const ListLook& look = {});
