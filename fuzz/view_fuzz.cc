// The viewer's renderer. The first byte picks the size of the blocks the
// rest, a display file, is fed in (1 to 64 bytes). Checked, in every form:
// the output fed in blocks is the output of the whole file at once; the rows
// and every form, in both kinds of glyph, are what the model gives, a plain
// whole-file reading of the rules written a cell at a time (view_model.h);
// the plain form is their glyphs; nothing of the file reaches a terminal as
// a control byte, and every row of the ANSI form ends in the terminal's own
// colours; in the HTML form every '<', '>', '&' and '"' of the file is an
// entity and the only markup is the <pre> element and its spans, each closed
// within its row. The 7-bit forms: the plain one a printable ASCII character
// for each cell of each row, ASCII bytes as they are; the ANSI one that text
// in the colours of the UTF-8 ANSI form; both 7-bit and the same in blocks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/ascii_glyphs.h"
#include "screen/cp437.h"
#include "support.h"
#include "view/render.h"
#include "view_model.h"

namespace {

bool StartsWith(std::string_view text, size_t at, std::string_view prefix) {
  return text.substr(at, prefix.size()) == prefix;
}

// ESC only as "ESC [ digits and semicolons m"; no other control byte but LF.
void CheckTerminalSafe(std::string_view out) {
  for (size_t at = 0; at < out.size(); ++at) {
    const auto c = static_cast<uint8_t>(out[at]);
    if (c == 0x1b) {
      FUZZ_CHECK(StartsWith(out, at, "\x1b["));
      size_t end = at + 2;
      while (end < out.size() && ((out[end] >= '0' && out[end] <= '9') || out[end] == ';')) ++end;
      FUZZ_CHECK(end < out.size() && out[end] == 'm');
      at = end;
      continue;
    }
    FUZZ_CHECK(c >= 0x20 || c == '\n');
  }
}

// Every row leaves the terminal's own colours in force at its line end: its
// last SGR, if any, is the reset. So does the whole.
void CheckAnsiRows(std::string_view out) {
  FUZZ_CHECK(out.size() >= 4 && out.substr(out.size() - 4) == "\x1b[0m");
  size_t start = 0;
  for (size_t end = out.find('\n'); end != std::string_view::npos; end = out.find('\n', start)) {
    const std::string_view row = out.substr(start, end - start);
    const size_t last = row.rfind('\x1b');
    if (last != std::string_view::npos) FUZZ_CHECK(StartsWith(row, last, "\x1b[0m"));
    start = end + 1;
  }
}

// Text between tags has no raw markup; the tags are the <pre> element and
// spans of a class, none open at a line end.
void CheckHtml(std::string_view out) {
  FUZZ_CHECK(StartsWith(out, 0, "<pre>\n"));
  FUZZ_CHECK(out.size() >= 7 && out.substr(out.size() - 7) == "</pre>\n");
  const std::string_view body = out.substr(6, out.size() - 13);
  bool in_span = false;
  for (size_t at = 0; at < body.size(); ++at) {
    const char c = body[at];
    if (c == '<') {
      if (StartsWith(body, at, "</span>")) {
        FUZZ_CHECK(in_span);
        in_span = false;
        at += 6;
      } else {
        FUZZ_CHECK(!in_span && StartsWith(body, at, "<span class=\"f"));
        const size_t end = body.find("\">", at);
        FUZZ_CHECK(end != std::string_view::npos);
        for (size_t i = at + 13; i < end; ++i) {
          const char k = body[i];
          FUZZ_CHECK(k == 'f' || k == 'b' || k == ' ' || (k >= '0' && k <= '9') || (k >= 'A' && k <= 'F'));
        }
        in_span = true;
        at = end + 1;
      }
      continue;
    }
    FUZZ_CHECK(c != '>' && c != '"');
    if (c == '&') {
      FUZZ_CHECK(StartsWith(body, at, "&lt;") || StartsWith(body, at, "&gt;") || StartsWith(body, at, "&amp;") ||
                 StartsWith(body, at, "&quot;"));
    }
    if (c == '\n') FUZZ_CHECK(!in_span);
  }
  FUZZ_CHECK(!in_span);
}

// The ANSI form split into its SGR sequences and its text.
void SplitAnsi(std::string_view ansi, std::string& sgrs, std::string& text) {
  for (size_t at = 0; at < ansi.size(); ++at) {
    if (ansi[at] == '\x1b') {
      const size_t end = ansi.find('m', at);
      FUZZ_CHECK(end != std::string_view::npos);
      sgrs.append(ansi.substr(at, end + 1 - at));
      at = end;
    } else {
      text += ansi[at];
    }
  }
}

bool SevenBit(std::string_view text) {
  for (const char c : text)
    if ((static_cast<uint8_t>(c) & 0x80) != 0) return false;
  return true;
}

// One printable character a cell, row by row; ASCII glyphs as they are.
void CheckAsciiRows(std::string_view out, const std::vector<ViewRow>& rows) {
  size_t at = 0;
  for (const ViewRow& row : rows) {
    FUZZ_CHECK(out.size() - at > row.size() && out[at + row.size()] == '\n');
    for (const ViewCell& cell : row) {
      const char c = out[at++];
      FUZZ_CHECK(c >= 0x20 && c <= 0x7E);
      if (cell.byte >= 0x20 && cell.byte <= 0x7E) FUZZ_CHECK(c == static_cast<char>(cell.byte));
    }
    ++at;
  }
  FUZZ_CHECK(at == out.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t block = 1 + data[0] % 64;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  const std::vector<ViewRow> rows = LayOut(bytes);
  FUZZ_CHECK(rows == ModelViewRows(bytes));
  for (const ViewRow& row : rows) FUZZ_CHECK(row.size() <= static_cast<size_t>(kViewColumns));

  for (ViewForm form : {ViewForm::kAnsi, ViewForm::kPlain, ViewForm::kHtml}) {
    const std::string whole = Render(form, bytes, bytes.size() + 1);
    FUZZ_CHECK(Render(form, bytes, block) == whole);
    FUZZ_CHECK(whole == ModelViewRender(form, bytes));
    if (form == ViewForm::kPlain) {
      std::string expected;
      for (const ViewRow& row : rows) {
        for (const ViewCell& cell : row) AppendGlyph(expected, cell.byte);
        expected += '\n';
      }
      FUZZ_CHECK(whole == expected);
    }
    if (form != ViewForm::kHtml) CheckTerminalSafe(whole);
    if (form == ViewForm::kAnsi) CheckAnsiRows(whole);
    if (form == ViewForm::kHtml) CheckHtml(whole);
  }

  for (ViewForm form : {ViewForm::kAnsi, ViewForm::kPlain, ViewForm::kHtml})
    FUZZ_CHECK(Render(form, bytes, block, ViewGlyphs::kAscii) == ModelViewRender(form, bytes, ViewGlyphs::kAscii));
  const std::string ascii = Render(ViewForm::kPlain, bytes, bytes.size() + 1, ViewGlyphs::kAscii);
  FUZZ_CHECK(Render(ViewForm::kPlain, bytes, block, ViewGlyphs::kAscii) == ascii);
  FUZZ_CHECK(SevenBit(ascii));
  CheckAsciiRows(ascii, rows);
  const std::string coloured = Render(ViewForm::kAnsi, bytes, bytes.size() + 1, ViewGlyphs::kAscii);
  FUZZ_CHECK(Render(ViewForm::kAnsi, bytes, block, ViewGlyphs::kAscii) == coloured);
  FUZZ_CHECK(SevenBit(coloured));
  CheckTerminalSafe(coloured);
  CheckAnsiRows(coloured);
  std::string sgrs, text, utf8_sgrs, utf8_text;
  SplitAnsi(coloured, sgrs, text);
  SplitAnsi(Render(ViewForm::kAnsi, bytes, bytes.size() + 1), utf8_sgrs, utf8_text);
  FUZZ_CHECK(text == ascii);
  FUZZ_CHECK(sgrs == utf8_sgrs);
  return 0;
}
