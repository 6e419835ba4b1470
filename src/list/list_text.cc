#include "list/list_text.h"

#include <algorithm>
#include <cstdint>

std::string TitleLine(const Config& c) {
  return c.Klor1 + "[" + c.Klor2 + "Brindlemoor V0.12 For " + c.BBSName + c.Klor2 + " -=\xF0Marrowquist\xF0=- '95" +
         c.Klor1 + "]";
}

std::string TopRule(const Config& c, std::string_view left, std::string_view right) {
  std::string rule = c.Klor5;
  rule += left;
  rule += c.Klor2 + "\xC4" + c.Klor4 + std::string(kRuleFill, '\xCD') + c.Klor2 + "\xC4" + c.Klor5;
  rule += right;
  return rule;
}

std::string CreditRule(const Config& c, std::string_view left, std::string_view right) {
  std::string rule = c.Klor5;
  rule += left;
  rule += c.Klor2 + "\xC4" + c.Klor4 + std::string(kCreditFill, '\xCD') + c.Klor5 + "By Kelvorandis" + c.Klor4 +
          "\xCD\xCD" + c.Klor2 + "\xC4" + c.Klor5;
  rule += right;
  return rule;
}

std::string RowStart(const Config& c) { return c.Klor2 + "\xB3 " + c.Klor4 + "\xAF "; }

std::string CellSeparator(const Config& c) { return c.Klor4 + " \xED "; }

std::string RowEnd(const Config& c) { return c.Klor2 + " \xB3"; }

std::string TotalLine(const Config& c, std::string_view size_text) {
  std::string line = c.Klor2 + "Total Size \xAF " + c.Klor4 + "[" + c.Klor3;
  line += size_text;
  line += c.Klor4 + "]" + c.Klor2 + " Bytes Uploaded";
  return line;
}

namespace {

FramePiece MakePiece(const std::string& text) {
  FramePiece piece;
  piece.size = text.size();
  if (text.size() <= sizeof piece.bytes) {
    std::memcpy(piece.bytes, text.data(), text.size());
  } else {
    piece.text = text;
  }
  return piece;
}

}  // namespace

BoxFrame FrameBox(const Config& config) {
  BoxFrame frame;
  frame.row_end = RowEnd(config);
  const std::string open = config.Klor1 + "[" + config.Klor3;
  const std::string close = config.Klor1 + "]";
  for (size_t place = 0; place < kCellsPerRow; ++place) {
    CellFrame& cell = frame.cells[place];
    cell.open = MakePiece((place == 0 ? RowStart(config) : CellSeparator(config)) + open);
    cell.close = MakePiece(place == kCellsPerRow - 1 ? close + frame.row_end + std::string(kLineEnd) : close);
    frame.widest = std::max(frame.widest, CellRoom(cell, kNameCapacity));
  }
  frame.cell_codes = open.size() + close.size();
  frame.short_pieces = true;
  for (const CellFrame& cell : frame.cells)
    frame.short_pieces &= cell.open.size <= sizeof cell.open.bytes && cell.close.size <= sizeof cell.close.bytes;
  return frame;
}

std::string LastRowEnd(const BoxFrame& frame, size_t cells, size_t last_name) {
  const auto e = static_cast<int64_t>(frame.cell_codes + ShownWidth(last_name));
  const auto n = static_cast<int64_t>(cells);
  const int64_t end = n * e - (n - 1) * static_cast<int64_t>(kCompletionStep);
  std::string text;
  if (end < static_cast<int64_t>(kCompletionEnd)) text.assign(static_cast<size_t>(kCompletionEnd - end), ' ');
  text += frame.row_end;
  text += kLineEnd;
  return text;
}
