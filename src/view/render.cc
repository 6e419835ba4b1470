#include "view/render.h"

#include <array>

#include "screen/ascii_glyphs.h"
#include "screen/colour_codes.h"
#include "screen/colours.h"
#include "screen/cp437.h"

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
// @X00 keeps the attribute in force, @XFF brings the kept one back.
constexpr int kSaveCode = 0x00;
constexpr int kRestoreCode = 0xFF;

void AppendSgr(std::string& out, int attribute) {
  if (attribute == kStartAttribute) {
    out += "\x1b[0m";
    return;
  }
  out += "\x1b[";
  out += std::to_string(AnsiForeground(attribute & 0x0F));
  out += ';';
  // A background of 8 to F is the blink bit; it shows as a bright background.
  out += std::to_string(AnsiBackground(attribute >> 4));
  out += 'm';
}

// The sixteen PC colours as a VGA card shows them, in PC order.
constexpr std::array<const char*, 16> kPcRgb = {
    "#000000", "#0000AA", "#00AA00", "#00AAAA", "#AA0000", "#AA00AA", "#AA5500", "#AAAAAA",
    "#555555", "#5555FF", "#55FF55", "#55FFFF", "#FF5555", "#FF55FF", "#FFFF55", "#FFFFFF",
};

void AppendHtmlText(std::string& out, std::string_view text) {
  for (char c : text) {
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
}

void AppendCellGlyph(std::string& out, uint8_t byte, ViewGlyphs glyphs) {
  if (glyphs == ViewGlyphs::kAscii) {
    out += AsciiGlyph(byte);
  } else {
    AppendGlyph(out, byte);
  }
}

void AppendHtmlGlyph(std::string& out, uint8_t byte, ViewGlyphs glyphs) {
  std::string glyph;
  AppendCellGlyph(glyph, byte, glyphs);
  AppendHtmlText(out, glyph);
}

void OpenSpan(std::string& out, int attribute) {
  out += "<span class=\"f";
  out += HexDigitOf(attribute & 0x0F);
  // Black is the page's own background: no class needed.
  if ((attribute >> 4) != 0) {
    out += " b";
    out += HexDigitOf(attribute >> 4);
  }
  out += "\">";
}

// Applies a colour code: @X00 keeps, @XFF brings back, any other sets.
void ApplyCode(ViewRender& render, int code) {
  if (code == kSaveCode) {
    render.saved = render.attribute;
  } else if (code == kRestoreCode) {
    render.attribute = render.saved;
  } else {
    render.attribute = code;
  }
}

template <typename OnRow>
void EndRow(ViewRender& render, OnRow& on_row) {
  on_row(render.row);
  render.row.clear();
  render.row_open = false;
}

template <typename OnRow>
void PutGlyph(ViewRender& render, uint8_t byte, OnRow& on_row) {
  if (render.row.size() == kViewColumns) {
    on_row(render.row);
    render.row.clear();
  }
  render.row.push_back({byte, render.attribute});
  render.row_open = true;
}

// What looked like the start of a code is text after all.
template <typename OnRow>
void ReleaseHeld(ViewRender& render, OnRow& on_row) {
  for (int i = 0; i < render.held_count; ++i) PutGlyph(render, static_cast<uint8_t>(render.held[i]), on_row);
  render.held_count = 0;
}

// One byte of the file. A code is only known once its fourth byte is read,
// so "@", "@X" and "@Xh" wait in `held`; none of them holds a second '@', so
// when the next byte does not fit they are all glyphs.
template <typename OnRow>
void Step(ViewRender& render, uint8_t byte, OnRow& on_row) {
  if (render.held_count > 0) {
    const bool fits = render.held_count == 1 ? colour_code::IsLetter(static_cast<char>(byte)) : HexValue(static_cast<char>(byte)) >= 0;
    if (fits && render.held_count == 3) {
      ApplyCode(render, HexValue(render.held[2]) * 16 + HexValue(static_cast<char>(byte)));
      render.held_count = 0;
      return;
    }
    if (fits) {
      render.held[render.held_count++] = static_cast<char>(byte);
      return;
    }
    ReleaseHeld(render, on_row);
  }
  if (byte == kCtrlZ) {
    render.ended = true;
    return;
  }
  const bool after_cr = render.after_cr;
  render.after_cr = false;
  if (byte == '\n' && after_cr) return;  // the LF of a CR LF
  if (byte == '\r' || byte == '\n') {
    EndRow(render, on_row);
    render.after_cr = byte == '\r';
    return;
  }
  if (byte == colour_code::kStart) {
    render.held[0] = colour_code::kStart;
    render.held_count = 1;
    return;
  }
  PutGlyph(render, byte, on_row);
}

template <typename OnRow>
void Feed(ViewRender& render, std::string_view bytes, OnRow& on_row) {
  for (const char c : bytes) {
    if (render.ended) return;
    Step(render, static_cast<uint8_t>(c), on_row);
  }
}

// The end of the file: a code cut short is text, a last line is ended.
template <typename OnRow>
void FinishRender(ViewRender& render, OnRow& on_row) {
  ReleaseHeld(render, on_row);
  if (render.row_open) EndRow(render, on_row);
}

void AppendAnsiRow(std::string& out, const ViewRow& row, ViewGlyphs glyphs) {
  int shown = kStartAttribute;
  for (const ViewCell& cell : row) {
    if (cell.attribute != shown) {
      AppendSgr(out, cell.attribute);
      shown = cell.attribute;
    }
    AppendCellGlyph(out, cell.byte, glyphs);
  }
  // Reset before the line end: a colour in force while the terminal
  // scrolls would paint the new row with its background.
  if (shown != kStartAttribute) out += "\x1b[0m";
  out += '\n';
}

void AppendPlainRow(std::string& out, const ViewRow& row, ViewGlyphs glyphs) {
  for (const ViewCell& cell : row) AppendCellGlyph(out, cell.byte, glyphs);
  out += '\n';
}

void AppendHtmlRow(std::string& out, const ViewRow& row, ViewGlyphs glyphs) {
  int shown = kStartAttribute;
  for (const ViewCell& cell : row) {
    if (cell.attribute != shown) {
      if (shown != kStartAttribute) out += "</span>";
      if (cell.attribute != kStartAttribute) OpenSpan(out, cell.attribute);
      shown = cell.attribute;
    }
    AppendHtmlGlyph(out, cell.byte, glyphs);
  }
  if (shown != kStartAttribute) out += "</span>";
  out += '\n';
}

// The rows go straight into the output in the render's form.
struct RowWriter {
  ViewForm form;
  ViewGlyphs glyphs;
  std::string& out;
  void operator()(const ViewRow& row) const {
    if (form == ViewForm::kAnsi) {
      AppendAnsiRow(out, row, glyphs);
    } else if (form == ViewForm::kPlain) {
      AppendPlainRow(out, row, glyphs);
    } else {
      AppendHtmlRow(out, row, glyphs);
    }
  }
};

void Open(ViewRender& render, std::string& out) {
  if (render.started) return;
  render.started = true;
  // The line end right after <pre> is dropped by the browser, so a first
  // row that is empty still shows.
  if (render.form == ViewForm::kHtml) out += "<pre>\n";
}

}  // namespace

ViewRender StartRender(ViewForm form, ViewGlyphs glyphs) {
  ViewRender render;
  render.form = form;
  render.glyphs = glyphs;
  render.row.reserve(kViewColumns);
  return render;
}

void RenderBlock(ViewRender& render, std::string_view block, std::string& out) {
  Open(render, out);
  RowWriter writer{render.form, render.glyphs, out};
  Feed(render, block, writer);
}

void EndRender(ViewRender& render, std::string& out) {
  Open(render, out);
  RowWriter writer{render.form, render.glyphs, out};
  FinishRender(render, writer);
  if (render.form == ViewForm::kAnsi) out += "\x1b[0m";
  if (render.form == ViewForm::kHtml) out += "</pre>\n";
}

std::string Render(ViewForm form, std::string_view bytes, size_t block_size, ViewGlyphs glyphs) {
  std::string out;
  ViewRender render = StartRender(form, glyphs);
  if (block_size == 0) block_size = 1;
  for (size_t at = 0; at < bytes.size(); at += block_size) RenderBlock(render, bytes.substr(at, block_size), out);
  EndRender(render, out);
  return out;
}

std::vector<ViewRow> LayOut(std::string_view bytes) {
  std::vector<ViewRow> rows;
  ViewRender render = StartRender(ViewForm::kPlain);
  auto collect = [&rows](const ViewRow& row) { rows.push_back(row); };
  Feed(render, bytes, collect);
  FinishRender(render, collect);
  return rows;
}

std::string RenderAnsi(std::string_view bytes) { return Render(ViewForm::kAnsi, bytes); }

std::string RenderPlain(std::string_view bytes) { return Render(ViewForm::kPlain, bytes); }

std::string RenderHtmlPre(std::string_view bytes) { return Render(ViewForm::kHtml, bytes); }

std::string_view TitleName(std::string_view name) {
  const size_t slash = name.find_last_of("/\\");
  return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

std::string HtmlPageHead(std::string_view title) {
  std::string out =
      "<!DOCTYPE html>\n"
      "<html lang=\"en\">\n"
      "<head>\n"
      "<meta charset=\"utf-8\">\n"
      "<title>";
  AppendHtmlText(out, title);
  out +=
      "</title>\n"
      "<style>\n"
      "body { margin: 0; padding: 20px; background: #000000; }\n"
      "pre { margin: 0 0 24px 0; font: 20px/24px \"DejaVu Sans Mono\", \"Liberation Mono\", monospace;"
      " color: #AAAAAA; background: #000000; }\n";
  // A class per colour: .f0 to .fF set the text, .b1 to .bF the background.
  auto classes = [&out](char prefix, std::string_view property, int first) {
    for (int colour = first; colour < 16; ++colour) {
      out.append(1, '.').append(1, prefix).append(1, HexDigitOf(colour)).append(" { ").append(property).append(": ");
      out.append(kPcRgb[static_cast<size_t>(colour)]).append("; }\n");
    }
  };
  classes('f', "color", 0);
  classes('b', "background", 1);
  out +=
      "</style>\n"
      "</head>\n"
      "<body>\n";
  return out;
}

std::string HtmlPageTail() {
  return "</body>\n"
         "</html>\n";
}

std::string HtmlPage(std::string_view title, const std::vector<std::string>& pres) {
  std::string out = HtmlPageHead(title);
  for (const std::string& pre : pres) out += pre;
  return out + HtmlPageTail();
}
