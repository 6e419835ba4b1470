#include "view/render.h"

#include <array>

#include "screen/colours.h"
#include "screen/cp437.h"

namespace {

constexpr uint8_t kCtrlZ = 0x1A;
// @X00 keeps the attribute in force, @XFF brings the kept one back.
constexpr int kSaveCode = 0x00;
constexpr int kRestoreCode = 0xFF;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The value of an @X code at `at`, or -1 where the bytes are plain text.
int CodeAt(std::string_view bytes, size_t at) {
  if (bytes.size() - at < 4 || bytes[at] != '@' || bytes[at + 1] != 'X') return -1;
  const int high = HexDigit(bytes[at + 2]);
  const int low = HexDigit(bytes[at + 3]);
  if (high < 0 || low < 0) return -1;
  return high * 16 + low;
}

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
constexpr char kHexDigits[] = "0123456789ABCDEF";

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

void AppendHtmlGlyph(std::string& out, uint8_t byte) {
  std::string glyph;
  AppendGlyph(glyph, byte);
  AppendHtmlText(out, glyph);
}

void OpenSpan(std::string& out, int attribute) {
  out += "<span class=\"f";
  out += kHexDigits[attribute & 0x0F];
  // Black is the page's own background: no class needed.
  if ((attribute >> 4) != 0) {
    out += " b";
    out += kHexDigits[attribute >> 4];
  }
  out += "\">";
}

}  // namespace

std::vector<ViewRow> LayOut(std::string_view bytes) {
  std::vector<ViewRow> rows;
  ViewRow row;
  // A row holds a glyph or a line end is due; codes alone make no row.
  bool row_open = false;
  int attribute = kStartAttribute;
  int saved = kStartAttribute;
  size_t at = 0;
  while (at < bytes.size()) {
    const auto byte = static_cast<uint8_t>(bytes[at]);
    if (byte == kCtrlZ) break;
    if (byte == '\r' || byte == '\n') {
      rows.push_back(std::move(row));
      row.clear();
      row_open = false;
      at += byte == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n' ? 2 : 1;
      continue;
    }
    if (const int code = CodeAt(bytes, at); code >= 0) {
      if (code == kSaveCode) {
        saved = attribute;
      } else if (code == kRestoreCode) {
        attribute = saved;
      } else {
        attribute = code;
      }
      at += 4;
      continue;
    }
    if (row.size() == kViewColumns) {
      rows.push_back(std::move(row));
      row.clear();
    }
    row.push_back({byte, attribute});
    row_open = true;
    ++at;
  }
  if (row_open) rows.push_back(std::move(row));
  return rows;
}

std::string RenderAnsi(std::string_view bytes) {
  std::string out;
  for (const ViewRow& row : LayOut(bytes)) {
    int shown = kStartAttribute;
    for (const ViewCell& cell : row) {
      if (cell.attribute != shown) {
        AppendSgr(out, cell.attribute);
        shown = cell.attribute;
      }
      AppendGlyph(out, cell.byte);
    }
    // Reset before the line end: a colour in force while the terminal
    // scrolls would paint the new row with its background.
    if (shown != kStartAttribute) out += "\x1b[0m";
    out += '\n';
  }
  out += "\x1b[0m";
  return out;
}

std::string RenderPlain(std::string_view bytes) {
  std::string out;
  for (const ViewRow& row : LayOut(bytes)) {
    for (const ViewCell& cell : row) AppendGlyph(out, cell.byte);
    out += '\n';
  }
  return out;
}

std::string RenderHtmlPre(std::string_view bytes) {
  // The line end right after <pre> is dropped by the browser, so a first
  // row that is empty still shows.
  std::string out = "<pre>\n";
  for (const ViewRow& row : LayOut(bytes)) {
    int shown = kStartAttribute;
    for (const ViewCell& cell : row) {
      if (cell.attribute != shown) {
        if (shown != kStartAttribute) out += "</span>";
        if (cell.attribute != kStartAttribute) OpenSpan(out, cell.attribute);
        shown = cell.attribute;
      }
      AppendHtmlGlyph(out, cell.byte);
    }
    if (shown != kStartAttribute) out += "</span>";
    out += '\n';
  }
  out += "</pre>\n";
  return out;
}

std::string HtmlPage(std::string_view title, const std::vector<std::string>& pres) {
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
  for (int colour = 0; colour < 16; ++colour) {
    out += ".f";
    out += kHexDigits[colour];
    out += " { color: ";
    out += kPcRgb[static_cast<size_t>(colour)];
    out += "; }\n";
  }
  for (int colour = 1; colour < 16; ++colour) {
    out += ".b";
    out += kHexDigits[colour];
    out += " { background: ";
    out += kPcRgb[static_cast<size_t>(colour)];
    out += "; }\n";
  }
  out +=
      "</style>\n"
      "</head>\n"
      "<body>\n";
  for (const std::string& pre : pres) out += pre;
  out +=
      "</body>\n"
      "</html>\n";
  return out;
}
