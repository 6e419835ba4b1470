// A board display file (CP437 bytes with @X colour codes) as a caller with an
// 80-column colour screen sees it, in three forms: ANSI colours for a
// terminal, plain text, and an HTML page for the board's web page; the
// glyphs in UTF-8, or each as one 7-bit ASCII character for a terminal that
// shows no more.
//
// How the bytes are read: a line ends at CR LF, a lone CR or a lone LF, as
// the board's own text files do; a Ctrl-Z ends the file; every other byte is
// drawn as its CP437 glyph, so nothing in the file acts on the terminal. A
// line wider than 80 columns goes on in the next row; one of exactly 80 takes
// one row. A last line without a line end is ended.
//
// A file is rendered a block at a time, so a file of any size takes the
// memory of one block and its row: the state between blocks (the row being
// filled, the colours, a colour code or a CR LF cut by the block's end) is
// held in a ViewRender. Where the blocks end changes nothing in the output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How the files are shown: ANSI colours, plain text, or an HTML page.
enum class ViewForm { kAnsi, kPlain, kHtml };

// What the glyphs are written as: UTF-8, or their 7-bit forms (AsciiGlyph),
// one column each as on the PC, so the rows keep their widths.
enum class ViewGlyphs { kUtf8, kAscii };

// Columns of the caller's screen.
inline constexpr int kViewColumns = 80;

// The attribute in force before the file sets one: the terminal's own
// colours (light grey on black on a PC).
inline constexpr int kStartAttribute = -1;

// The bytes the viewer reads and renders at a time.
inline constexpr size_t kViewBlockSize = 65536;

// One character cell: the CP437 byte and its attribute (background in the
// high nibble, foreground in the low one, or kStartAttribute).
struct ViewCell {
  uint8_t byte = ' ';
  int attribute = kStartAttribute;
  // The same byte in the same attribute.
  bool operator==(const ViewCell&) const = default;
};

// One row of the screen, at most kViewColumns cells.
using ViewRow = std::vector<ViewCell>;

// What rendering one file carries from one block to the next.
struct ViewRender {
  ViewForm form = ViewForm::kPlain;  // the form of the output
  ViewGlyphs glyphs = ViewGlyphs::kUtf8;  // what its glyphs are written as
  int column = 0;                    // glyphs in the row being filled; a glyph or a line end is due while above 0
  int shown = kStartAttribute;       // the colour the output of that row is in
  std::string row_text;              // that row's output so far, held until the row is whole
  int attribute = kStartAttribute;   // in force for the next glyph
  int saved = kStartAttribute;       // kept by @X00, brought back by @XFF
  char held[3] = {};                 // the start of what may be a colour code
  int held_count = 0;                // bytes in `held`
  bool after_cr = false;             // the last byte ended a line with CR
  bool ended = false;                // a Ctrl-Z was read: the rest is no text
  bool started = false;              // the form's opening is in the output
};

// A render of one file in `form` and `glyphs`, nothing read yet.
ViewRender StartRender(ViewForm form, ViewGlyphs glyphs = ViewGlyphs::kUtf8);
// Appends to `out` what the next block of the file shows: every row it
// completes, whole. Runs of glyphs that are no code and no line end go out
// by table, a run at a time.
void RenderBlock(ViewRender& render, std::string_view block, std::string& out);
// Appends the rest once the file has been read: the last row, and the form's
// end (SGR 0 for ANSI, the end of the <pre> element for HTML).
void EndRender(ViewRender& render, std::string& out);

// A whole file in `form` and `glyphs`, rendered a block of `block_size`
// bytes at a time (the HTML form as a <pre> element of the page).
std::string Render(ViewForm form, std::string_view bytes, size_t block_size = kViewBlockSize,
                   ViewGlyphs glyphs = ViewGlyphs::kUtf8);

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

// The name a page's title shows for a file: its last part, after the last
// '/' or '\' (DOS and Windows names use either).
std::string_view TitleName(std::string_view name);

// The start of the page, up to where the <pre> elements go.
std::string HtmlPageHead(std::string_view title);
// The end of the page, after the last <pre> element.
std::string HtmlPageTail();

// A standalone page (inline style, no script, nothing fetched) holding the
// <pre> elements of one or more files, in the sixteen PC colours on black.
std::string HtmlPage(std::string_view title, const std::vector<std::string>& pres);
