/*
 * Turns a display file into rows of cells and writes those rows as ANSI, plain text or HTML.
 * ModelViewRows resolves the colour codes first, so each cell carries its own attribute and the
 * row writers need only compare neighbouring cells. Each writer starts a row at kStartAttribute
 * and returns to it before the line end, so no row depends on the one before it.
 */
#include "view_model.h"

#include <cstddef>
#include <cstdint>

#include "screen/ascii_glyphs.h"
#include "screen/colours.h"
#include "screen/cp437.h"

namespace {

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string GlyphText(uint8_t byte, ViewGlyphs glyphs) {
  if (glyphs == ViewGlyphs::kAscii) return std::string(1, AsciiGlyph(byte));
  std::string text;
  AppendGlyph(text, byte);
  return text;
}

std::string Escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
  return out;
}

std::string Sgr(int attribute) {
  if (attribute == kStartAttribute) return "\x1b[0m";
  return "\x1b[" + std::to_string(AnsiForeground(attribute & 0x0F)) + ";" +
         std::to_string(AnsiBackground(attribute >> 4)) + "m";
}

std::string SpanOpening(int attribute) {
  std::string classes = std::string("f") + HexDigitOf(attribute & 0x0F);
  // The low four bits are the foreground, the high four the background; a background of 0 gets no
  // class. 0x12 gives "f2 b1", 0x02 only "f2".
  if ((attribute >> 4) != 0) classes += std::string(" b") + HexDigitOf(attribute >> 4);
  return "<span class=\"" + classes + "\">";
}

std::string AnsiRow(const ViewRow& row, ViewGlyphs glyphs) {
  std::string out;
  int shown = kStartAttribute;
  for (const ViewCell& cell : row) {
    // A colour that runs on from the row above is set again here, since that row ended with a
    // reset.
    if (cell.attribute != shown) out += Sgr(cell.attribute);
    shown = cell.attribute;
    out += GlyphText(cell.byte, glyphs);
  }
  if (shown != kStartAttribute) out += Sgr(kStartAttribute);
  return out + "\n";
}

std::string PlainRow(const ViewRow& row, ViewGlyphs glyphs) {
  std::string out;
  for (const ViewCell& cell : row) out += GlyphText(cell.byte, glyphs);
  return out + "\n";
}

std::string HtmlRow(const ViewRow& row, ViewGlyphs glyphs) {
  std::string out;
  int shown = kStartAttribute;
  for (const ViewCell& cell : row) {
    if (cell.attribute != shown) {
      // The old span closes before the next one opens, so spans never nest. Cells at
      // kStartAttribute stand outside any span.
      if (shown != kStartAttribute) out += "</span>";
      if (cell.attribute != kStartAttribute) out += SpanOpening(cell.attribute);
    }
    shown = cell.attribute;
    out += Escaped(GlyphText(cell.byte, glyphs));
  }
  if (shown != kStartAttribute) out += "</span>";
  return out + "\n";
}

}  // namespace

std::vector<ViewRow> ModelViewRows(std::string_view bytes) {
  std::vector<ViewRow> rows;
  ViewRow row;
  // True once the current line has a glyph. A last line holding only colour codes therefore adds
  // no row, while an empty line with its end does.
  bool open = false;
  int attribute = kStartAttribute, saved = kStartAttribute;
  for (size_t at = 0; at < bytes.size();) {
    const char c = bytes[at];
    if (c == '\x1a') break;
    if (c == '\r' || c == '\n') {
      rows.push_back(row);
      row.clear();
      open = false;
      at += c == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (c == '@' && at + 3 < bytes.size() && bytes[at + 1] == 'X' && Hex(bytes[at + 2]) >= 0 &&
        Hex(bytes[at + 3]) >= 0) {
      const int code = Hex(bytes[at + 2]) * 16 + Hex(bytes[at + 3]);
      // There is one saved attribute, not a stack: after @X1F, @X00, @X4E, the code @XFF brings
      // back 0x1F. An @XFF with no @X00 before it gives kStartAttribute.
      if (code == 0x00) {
        saved = attribute;
      } else if (code == 0xFF) {
        attribute = saved;
      } else {
        attribute = code;
      }
      at += 4;
      continue;
    }
    // A full row is closed only when another glyph comes, so a line of exactly kViewColumns glyphs
    // and its line end make one row, without an empty one behind it.
    if (row.size() == kViewColumns) {
      rows.push_back(row);
      row.clear();
    }
    row.push_back({static_cast<uint8_t>(c), attribute});
    open = true;
    ++at;
  }
  if (open) rows.push_back(row);
  return rows;
}

std::string ModelViewRender(ViewForm form, std::string_view bytes, ViewGlyphs glyphs) {
  std::string out = form == ViewForm::kHtml ? "<pre>\n" : "";
  for (const ViewRow& row : ModelViewRows(bytes)) {
    if (form == ViewForm::kAnsi) out += AnsiRow(row, glyphs);
    if (form == ViewForm::kPlain) out += PlainRow(row, glyphs);
    if (form == ViewForm::kHtml) out += HtmlRow(row, glyphs);
  }
  // Written even when there are no rows, so empty input still gives one reset.
  if (form == ViewForm::kAnsi) out += Sgr(kStartAttribute);
  if (form == ViewForm::kHtml) out += "</pre>\n";
  return out;
}
