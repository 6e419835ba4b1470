/*
 * Builds the list's lines as CP437 strings, and the prepared frame from which cells are copied
 * into a raw buffer. Widths are counted apart from string sizes, since colour codes add bytes but
 * no columns. FrameBox turns the colours into pieces; ShowName fits a name and settles its places
 * before PutNameCell writes it between them. MakeEntry and MakeEntryOfName build a single cell as
 * a string instead.
 */
#include "list/list_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "list/utf8_names.h"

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
  // With one-column ends this is 1 + 1 + 51 + 14 + 2 + 1 + 1 = 71 columns, so a credit of another
  // length needs another kCreditFill.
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

std::string TextRow(const Config& c, std::string_view text, size_t visible) {
  constexpr size_t kRoom = kBoxColumns - kRowStartColumns - kRowEndColumns;
  std::string row = RowStart(c);
  row += text;
  // A text wider than the 65 columns of kRoom is not cut: it gets no blanks and pushes the row end
  // to the right.
  if (visible < kRoom) row.append(kRoom - visible, ' ');
  row += RowEnd(c);
  row += kLineEnd;
  return row;
}

namespace {

// "1 file", "1.234 files".
std::string Files(uint64_t count) {
  return FormatThousands(SizeTotal{count, 0}) + (count == 1 ? " file" : " files");
}

}  // namespace

std::string LeftOutRow(const Config& c, uint64_t left_out) {
  const std::string count = FormatThousands(SizeTotal{left_out, 0});
  const std::string more = left_out == 1 ? " more file" : " more files";
  // The 8 is the width of "... and ": for 1234 files the text takes 8 + 5 + 11 = 24 columns and
  // TextRow adds 41 blanks.
  return TextRow(c, c.Klor2 + "... and " + c.Klor3 + count + c.Klor2 + more, 8 + count.size() + more.size());
}

std::string HeadingRow(const Config& c, std::string_view conference_text, uint64_t uploads, const SizeTotal& total) {
  const std::string name = "Conference " + std::string(conference_text);
  const std::string counted = Files(uploads) + ", " + FormatThousands(total) + (total == SizeTotal{1, 0} ? " byte" : " bytes");
  return TextRow(c, c.Klor3 + name + c.Klor4 + " \xC4 " + c.Klor2 + counted, name.size() + 3 + counted.size());
}

std::string BoardTotalLine(const Config& c, const SizeTotal& total, uint64_t uploads) {
  // TotalLine leaves Klor2 in force, which colours " in ".
  return TotalLine(c, SizeText(total)) + " in " + c.Klor3 + Files(uploads);
}

namespace {

FramePiece MakePiece(const std::string& text) {
  FramePiece piece;
  piece.size = text.size();
  // This limit has to match PutPiece's, which picks `bytes` or `text` by size alone.
  if (text.size() <= sizeof piece.bytes) {
    std::memcpy(piece.bytes, text.data(), text.size());
  } else {
    piece.text = text;
  }
  return piece;
}

}  // namespace

namespace {

// The blanks that complete a row of `places` places used (1 to 3), counted
// as if every cell were of a 12-character name: its cells of E characters
// with their codes are taken to end at places * E less kCompletionStep for
// every place after the first, and blanks fill it to kCompletionEnd. With
// four-character codes that is the box's width; never past kMostColumns.
size_t CompletionBlanks(const BoxFrame& frame, size_t places) {
  const auto e = static_cast<int64_t>(frame.cell_codes + kNameWidth);
  const auto n = static_cast<int64_t>(places);
  // With four-character codes E is 14 + 12 = 26: two places end at 52 - 9 = 43 and get 77 - 43 =
  // 34 blanks, which with the 37 columns shown make 71.
  const int64_t end = n * e - (n - 1) * static_cast<int64_t>(kCompletionStep);
  const size_t blanks = end < static_cast<int64_t>(kCompletionEnd) ? static_cast<size_t>(kCompletionEnd - end) : 0;
  const size_t shown = kRowStartColumns + NameRoom(places) + 2 + kRowEndColumns;  // the row without its blanks
  // With empty codes one place would get 63 blanks after its 20 columns; the cap leaves 59.
  return std::min(blanks, kMostColumns - shown);
}

}  // namespace

BoxFrame FrameBox(const Config& config) {
  BoxFrame frame;
  frame.row_end = RowEnd(config);
  const std::string open = config.Klor1 + "[" + config.Klor3;
  const std::string close = config.Klor1 + "]";
  size_t most_open = 0, most_close = 0;
  for (size_t place = 0; place < kCellsPerRow; ++place) {
    CellFrame& cell = frame.cells[place];
    cell.open = MakePiece((place == 0 ? RowStart(config) : CellSeparator(config)) + open);
    // The last place's piece ends the line itself, so a full row needs no entry in `fills`.
    cell.close = MakePiece(place == kCellsPerRow - 1 ? close + frame.row_end + std::string(kLineEnd) : close);
    most_open = std::max(most_open, cell.open.size);
    most_close = std::max(most_close, cell.close.size);
  }
  frame.widest = most_open + kRowNameRoom + most_close + sizeof(FramePiece::bytes);
  frame.cell_codes = open.size() + close.size();
  frame.short_pieces = true;
  for (const CellFrame& cell : frame.cells)
    frame.short_pieces &= cell.open.size <= sizeof cell.open.bytes && cell.close.size <= sizeof cell.close.bytes;
  // CompletionBlanks reads cell_codes, so this has to come after it is set.
  for (size_t places = 1; places < kCellsPerRow; ++places)
    frame.fills[places] = std::string(CompletionBlanks(frame, places), ' ') + frame.row_end + std::string(kLineEnd);
  return frame;
}

void ShowName(std::string_view bare, std::string_view tail, ShownName& shown) {
  std::string& text = shown.text;
  text.clear();
  AppendShownText(bare, text);
  if (!tail.empty()) {
    // Longer than what was kept of its start: the end shows from its tail.
    text.resize(std::min(text.size(), kShownHead));
    text += kShortened;
    std::string end;
    AppendShownText(WithoutCutCharacterAtStart(tail), end);
    // Takes the last 31 characters, or all of a shorter end, so the whole is at most 31 + 1 + 31 =
    // 63.
    text.append(end, end.size() - std::min(end.size(), kShownTail));
  } else if (text.size() > kRowNameRoom) {
    // A 70-character text has its middle 8 replaced by one mark, which leaves 63.
    text.replace(kShownHead, text.size() - kShownHead - kShownTail, 1, kShortened);
  }
  // The text is at most 63 characters by now, so the loop ends by 4 places; 30 characters pass
  // over 12 and 29 and take 3.
  shown.places = 1;
  while (NameRoom(shown.places) < text.size()) ++shown.places;
}

// The caller must see that place + shown.places is at most kCellsPerRow, as the close piece is
// looked up by the last place covered.
char* PutNameCell(char* out, const BoxFrame& frame, size_t place, const ShownName& shown) {
  out = PutPiece(out, frame.cells[place].open);
  // Relies on `places` as ShowName set it; too few for the text would wrap this difference.
  const size_t blanks = NameRoom(shown.places) - shown.text.size();
  // A short open piece leaves zeros past its end, so the writes go front to back, each over the
  // zeros before it.
  std::memset(out, ' ', blanks);
  std::memcpy(out + blanks, shown.text.data(), shown.text.size());
  return PutPiece(out + blanks + shown.text.size(), frame.cells[place + shown.places - 1].close);
}

void MakeEntry(std::string_view line, const Config& config, UploadRecord& record) {
  const LineScan scan = ScanLine(line.data(), line.data() + line.size());
  MakeEntryOfName(BareName(line.data(), scan), config, record, BareNameTail(line.data(), scan));
}

void MakeEntryOfName(std::string_view name, const Config& config, UploadRecord& record, std::string_view tail) {
  ShownName shown;
  ShowName(name, tail, shown);
  // A 10-character name gets 2 blanks; one of 20 takes two places and gets 29 - 20 = 9.
  record.Entry = config.Klor1 + "[" + config.Klor3 + std::string(NameRoom(shown.places) - shown.text.size(), ' ') +
                 shown.text + config.Klor1 + "]";
}
