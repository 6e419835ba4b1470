#include "view/render.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// The bytes a run of glyphs stops at: the line ends, the end of the file
// and the start of a code. Every other byte is its glyph wherever it stands.
constexpr bool StopsRun(uint8_t byte) {
  return byte == '\r' || byte == '\n' || byte == kCtrlZ || byte == static_cast<uint8_t>(colour_code::kStart);
}

// A glyph as the output writes it, copied whole (all eight bytes) and then
// counted `size` bytes on: the longest, "&quot;", fits in `text`.
struct GlyphText {
  char text[6];
  uint8_t size;
  bool stops;  // StopsRun: the byte ends a run
};
static_assert(sizeof(GlyphText) == 8, "a glyph is copied as one word");

// A colour change as the output writes it, copied whole like a glyph.
struct Markup {
  char text[23];
  uint8_t size;
};

using GlyphTable = std::array<GlyphText, 256>;

// What the output writes for every byte and every attribute, made once from
// the code page's own glyphs and the forms' own writers, so the runs write
// what a glyph at a time would.
struct Tables {
  GlyphTable text[2];           // by ViewGlyphs: the glyphs as they are
  GlyphTable html[2];           // the same with the markup characters escaped
  std::array<Markup, 256> sgr;  // the SGR sequence that sets an attribute
  std::array<Markup, 256> span; // the span that opens in an attribute
};

Markup MarkupOf(const std::string& text) {
  Markup markup{};
  std::memcpy(markup.text, text.data(), text.size());
  markup.size = static_cast<uint8_t>(text.size());
  return markup;
}

GlyphText GlyphOf(const std::string& text, uint8_t byte) {
  GlyphText glyph{};
  std::memcpy(glyph.text, text.data(), text.size());
  glyph.size = static_cast<uint8_t>(text.size());
  glyph.stops = StopsRun(byte);
  return glyph;
}

Tables MakeTables() {
  Tables tables{};
  for (int value = 0; value < 256; ++value) {
    const auto byte = static_cast<uint8_t>(value);
    for (const ViewGlyphs glyphs : {ViewGlyphs::kUtf8, ViewGlyphs::kAscii}) {
      std::string text;
      if (glyphs == ViewGlyphs::kAscii) {
        text += AsciiGlyph(byte);
      } else {
        AppendGlyph(text, byte);
      }
      std::string html;
      AppendHtmlText(html, text);
      tables.text[static_cast<int>(glyphs)][byte] = GlyphOf(text, byte);
      tables.html[static_cast<int>(glyphs)][byte] = GlyphOf(html, byte);
    }
    std::string sgr, span;
    AppendSgr(sgr, value);
    OpenSpan(span, value);
    tables.sgr[byte] = MarkupOf(sgr);
    tables.span[byte] = MarkupOf(span);
  }
  return tables;
}

const Tables& TheTables() {
  static const Tables tables = MakeTables();
  return tables;
}

// Writes the forms' text straight into the output, through a pointer into
// room made ahead (`out` is grown a chunk at a time and cut back to `end`
// when the block is done). The row being filled is at the output's end from
// `row_start` on; what of it a block leaves open waits in the render's
// `row_text`.
struct TextSink {
  ViewRender& render;
  std::string& out;
  const Tables& tables;
  const GlyphTable& glyphs;
  size_t end;        // the output's end; `out` may run on beyond it
  size_t row_start;  // where the row being filled starts in `out`

  // The most one step writes: a colour change, a run of a row and a line end.
  static constexpr size_t kStepRoom = sizeof(Markup) + 8 + kViewColumns * sizeof(GlyphText) + 16;
  static constexpr size_t kChunk = 16384;

  char* Room() {
    if (out.size() - end < kStepRoom) out.resize(end + kStepRoom + kChunk);
    return out.data() + end;
  }

  static char* Copy(char* at, const Markup& markup) {
    std::memcpy(at, &markup, sizeof markup);
    return at + markup.size;
  }

  static char* Copy(char* at, std::string_view text) {
    std::memcpy(at, text.data(), text.size());
    return at + text.size();
  }

  // The output's colour made `attribute` before a glyph in it, and only when
  // it changes.
  char* Colour(char* at, int attribute) {
    if (attribute == render.shown || render.form == ViewForm::kPlain) return at;
    if (render.form == ViewForm::kAnsi) {
      at = attribute == kStartAttribute ? Copy(at, "\x1b[0m") : Copy(at, tables.sgr[static_cast<uint8_t>(attribute)]);
    } else {
      if (render.shown != kStartAttribute) at = Copy(at, "</span>");
      if (attribute != kStartAttribute) at = Copy(at, tables.span[static_cast<uint8_t>(attribute)]);
    }
    render.shown = attribute;
    return at;
  }

  // One glyph, whatever its byte.
  void Put(uint8_t byte, int attribute) {
    char* at = Colour(Room(), attribute);
    std::memcpy(at, &glyphs[byte], sizeof(GlyphText));
    end = static_cast<size_t>(at + glyphs[byte].size - out.data());
  }

  // The glyphs of `bytes` up to the first that stops a run, at most `room`
  // of them (no more than a row); how many it took. The first never stops one.
  size_t Run(const uint8_t* bytes, size_t room, int attribute) {
    char* at = Colour(Room(), attribute);
    size_t taken = 0;
    for (; taken < room; ++taken) {
      const GlyphText& glyph = glyphs[bytes[taken]];
      if (glyph.stops) break;
      std::memcpy(at, &glyph, sizeof glyph);
      at += glyph.size;
    }
    end = static_cast<size_t>(at - out.data());
    return taken;
  }

  void EndRow() {
    char* at = Room();
    // Reset before the line end: a colour in force while the terminal
    // scrolls would paint the new row with its background.
    if (render.shown != kStartAttribute) at = Copy(at, render.form == ViewForm::kAnsi ? "\x1b[0m" : "</span>");
    *at++ = '\n';
    render.shown = kStartAttribute;
    end = row_start = static_cast<size_t>(at - out.data());
  }

  // The output cut back to its end; the row left open taken out of it.
  void Close() {
    out.resize(end);
    render.row_text.assign(out, row_start);
    out.resize(row_start);
  }
};

// Collects the rows as cells.
struct CellSink {
  std::vector<ViewRow>& rows;
  ViewRow row;

  void Put(uint8_t byte, int attribute) { row.push_back({byte, attribute}); }

  size_t Run(const uint8_t* bytes, size_t room, int attribute) {
    size_t taken = 0;
    for (; taken < room && !StopsRun(bytes[taken]); ++taken) row.push_back({bytes[taken], attribute});
    return taken;
  }

  void EndRow() {
    rows.push_back(row);
    row.clear();
  }
};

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

template <typename Sink>
void EndRow(ViewRender& render, Sink& sink) {
  sink.EndRow();
  render.column = 0;
}

// A full row goes on in the next one once another glyph comes.
template <typename Sink>
void MakeRoom(ViewRender& render, Sink& sink) {
  if (render.column == kViewColumns) EndRow(render, sink);
}

template <typename Sink>
void PutGlyph(ViewRender& render, uint8_t byte, Sink& sink) {
  MakeRoom(render, sink);
  sink.Put(byte, render.attribute);
  ++render.column;
}

// What looked like the start of a code is text after all.
template <typename Sink>
void ReleaseHeld(ViewRender& render, Sink& sink) {
  for (int i = 0; i < render.held_count; ++i) PutGlyph(render, static_cast<uint8_t>(render.held[i]), sink);
  render.held_count = 0;
}

// One byte of the file. A code is only known once its fourth byte is read,
// so "@", "@X" and "@Xh" wait in `held`; none of them holds a second '@', so
// when the next byte does not fit they are all glyphs.
template <typename Sink>
void Step(ViewRender& render, uint8_t byte, Sink& sink) {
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
    ReleaseHeld(render, sink);
  }
  if (byte == kCtrlZ) {
    render.ended = true;
    return;
  }
  const bool after_cr = render.after_cr;
  render.after_cr = false;
  if (byte == '\n' && after_cr) return;  // the LF of a CR LF
  if (byte == '\r' || byte == '\n') {
    EndRow(render, sink);
    render.after_cr = byte == '\r';
    return;
  }
  if (byte == colour_code::kStart) {
    render.held[0] = colour_code::kStart;
    render.held_count = 1;
    return;
  }
  PutGlyph(render, byte, sink);
}

// HexValue of every byte, looked up.
constexpr std::array<int8_t, 256> kHexValues = [] {
  std::array<int8_t, 256> values{};
  for (int byte = 0; byte < 256; ++byte) values[static_cast<size_t>(byte)] = static_cast<int8_t>(HexValue(static_cast<char>(byte)));
  return values;
}();

// The attribute of a whole code at `bytes`, or -1.
int CodeAt(const uint8_t* bytes) {
  if (!colour_code::IsLetter(static_cast<char>(bytes[1]))) return -1;
  const int high = kHexValues[bytes[2]];
  const int low = kHexValues[bytes[3]];
  return (high | low) < 0 ? -1 : high * 16 + low;
}

// The bytes of a block: runs of glyphs to the sink a run at a time, and a
// code that stands whole in the block at once; the rest, and anything a
// block's end cut, a byte at a time.
template <typename Sink>
void Feed(ViewRender& render, std::string_view block, Sink& sink) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(block.data());
  const size_t size = block.size();
  size_t at = 0;
  while (at < size && !render.ended) {
    const uint8_t byte = bytes[at];
    if (render.held_count == 0 && !StopsRun(byte)) {
      render.after_cr = false;
      MakeRoom(render, sink);
      const size_t room = std::min(size - at, static_cast<size_t>(kViewColumns - render.column));
      const size_t taken = sink.Run(bytes + at, room, render.attribute);
      render.column += static_cast<int>(taken);
      at += taken;
      continue;
    }
    if (render.held_count == 0 && byte == colour_code::kStart && size - at >= colour_code::kLength) {
      if (const int code = CodeAt(bytes + at); code >= 0) {
        render.after_cr = false;
        ApplyCode(render, code);
        at += colour_code::kLength;
        continue;
      }
    }
    Step(render, byte, sink);
    ++at;
  }
}

// The end of the file: a code cut short is text, a last line is ended.
template <typename Sink>
void FinishRender(ViewRender& render, Sink& sink) {
  ReleaseHeld(render, sink);
  if (render.column > 0) EndRow(render, sink);
}

void Open(ViewRender& render, std::string& out) {
  if (render.started) return;
  render.started = true;
  // The line end right after <pre> is dropped by the browser, so a first
  // row that is empty still shows.
  if (render.form == ViewForm::kHtml) out += "<pre>\n";
}

// A sink on the end of `out`, the open row's text put back in front.
TextSink SinkOn(ViewRender& render, std::string& out) {
  Open(render, out);
  const Tables& tables = TheTables();
  const int glyphs = static_cast<int>(render.glyphs);
  const size_t row_start = out.size();
  out += render.row_text;
  render.row_text.clear();
  return {render, out, tables, render.form == ViewForm::kHtml ? tables.html[glyphs] : tables.text[glyphs], out.size(),
          row_start};
}

}  // namespace

ViewRender StartRender(ViewForm form, ViewGlyphs glyphs) {
  ViewRender render;
  render.form = form;
  render.glyphs = glyphs;
  return render;
}

void RenderBlock(ViewRender& render, std::string_view block, std::string& out) {
  // Room for what a block of plain glyphs writes, so the runs seldom grow it.
  out.reserve(out.size() + render.row_text.size() + block.size() * 3 + 64);
  TextSink sink = SinkOn(render, out);
  Feed(render, block, sink);
  sink.Close();
}

void EndRender(ViewRender& render, std::string& out) {
  TextSink sink = SinkOn(render, out);
  FinishRender(render, sink);
  sink.Close();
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
  CellSink sink{rows, {}};
  sink.row.reserve(kViewColumns);
  Feed(render, bytes, sink);
  FinishRender(render, sink);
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
