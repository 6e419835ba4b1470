// A board display file (CP437 bytes with @X colour codes) as a caller with an
// 80-column colour screen sees it, in three forms: ANSI colours for a
// terminal, plain UTF-8 text, and an HTML page for the board's web page.
//
// How the bytes are read: a line ends at CR LF, a lone CR or a lone LF, as
// the board's own text files do; a Ctrl-Z ends the file; every other byte is
// drawn as its CP437 glyph, so nothing in the file acts on the terminal. A
// line wider than 80 columns goes on in the next row; one of exactly 80 takes
// one row. A last line without a line end is ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Columns of the caller's screen.
inline constexpr int kViewColumns = 80;

// The attribute in force before the file sets one: the terminal's own
// colours (light grey on black on a PC).
inline constexpr int kStartAttribute = -1;

// One character cell: the CP437 byte and its attribute (background in the
// high nibble, foreground in the low one, or kStartAttribute).
struct ViewCell {
  uint8_t byte = ' ';
  int attribute = kStartAttribute;
};

// One row of the screen, at most kViewColumns cells.
using ViewRow = std::vector<ViewCell>;

// The rows a display file fills on the caller's screen, colour codes applied.
std::vector<ViewRow> LayOut(std::string_view bytes);

// The file for a terminal: UTF-8 glyphs and SGR colours; every row that set a
// colour ends with SGR 0, and so does the whole, so the terminal's colours are
// back after it.
std::string RenderAnsi(std::string_view bytes);

// The file as a caller without colour sees it: UTF-8 glyphs, codes removed.
std::string RenderPlain(std::string_view bytes);

// The file as a <pre> element of the page that HtmlPage makes.
std::string RenderHtmlPre(std::string_view bytes);

// A standalone page (inline style, no script, nothing fetched) holding the
// <pre> elements of one or more files, in the sixteen PC colours on black.
std::string HtmlPage(std::string_view title, const std::vector<std::string>& pres);
