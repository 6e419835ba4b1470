/*
 * Builds the upload list as text with colour codes and writes it through a buffered writer.
 * WriteUploadList drives it: the first name makes WriteCell start the box, later names fill rows
 * of four, and the end closes the open row, adds the total and seals the file. ListBox carries the
 * state between cells: the open column, the last name's length and the frame pieces made once from
 * the colours.
 */
#include "list/layout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "list/sizes.h"

namespace {

std::string Repeat(std::string_view glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += glyph;
  return text;
}

}  // namespace

std::string TitleLine(const Config& c) {
  return c.Klor1 + "[" + c.Klor2 + "Brindlemoor V0.12 For " + c.BBSName + c.Klor2 + " -=\xF0Marrowquist\xF0=- '95" +
         c.Klor1 + "]";
}

std::string TopRule(const Config& c, std::string_view left, std::string_view right) {
  std::string rule = c.Klor5;
  rule += left;
  // Without colour codes the rule is 71 characters: two ends, two single lines and 67 double ones.
  // A full row of 12-character names matches: 4 + 4 * 14 + 3 * 3 + 2 = 71.
  rule += c.Klor2 + "\xC4" + c.Klor4 + Repeat("\xCD", 67) + c.Klor2 + "\xC4" + c.Klor5;
  rule += right;
  return rule;
}

std::string CreditRule(const Config& c, std::string_view left, std::string_view right) {
  std::string rule = c.Klor5;
  rule += left;
  // 51 + 14 for the credit + 2 again makes 67, so this rule is as wide as TopRule; a credit of
  // another length needs another count.
  rule += c.Klor2 + "\xC4" + c.Klor4 + Repeat("\xCD", 51) + c.Klor5 + "By Kelvorandis" + c.Klor4 + "\xCD\xCD" +
          c.Klor2 + "\xC4" + c.Klor5;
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

Outcome WriteListHeader(platform::Disk& disk, const Config& config, std::string_view conference_text,
                        TextWriter& writer) {
  const std::string name = "UPLOADS." + std::string(conference_text);
  if (const platform::DosError err = platform::CreateReplacement(disk, name, writer.file); err != platform::kOk)
    return RuntimeError(err, site::kListCreate);
  Put(writer, TitleLine(config));
  Put(writer, kLineEnd);
  Put(writer, kLineEnd);
  return std::nullopt;
}

Outcome SealList(TextWriter& writer, platform::FileHandle& list) {
  // The flush comes before the seal, or bytes still in the buffer would be left out of the sealed
  // file.
  if (const platform::DosError err = Flush(writer); err != platform::kOk) {
    return RuntimeError(err, site::kListWrite);
  }
  if (const platform::DosError err = platform::SealReplacement(writer.file); err != platform::kOk)
    return RuntimeError(err, site::kListClose);
  list = std::move(writer.file);
  return std::nullopt;
}

void FrameBox(const Config& config, ListBox& box) {
  box.row_start = RowStart(config);
  box.cell_separator = CellSeparator(config);
  box.row_end = RowEnd(config);
  const std::string open = config.Klor1 + "[" + config.Klor3;
  const std::string close = config.Klor1 + "]";
  for (int cell = 1; cell <= 4; ++cell) {
    box.open[cell] = MakePiece((cell == 1 ? box.row_start : box.cell_separator) + open);
    box.close[cell] = MakePiece(cell == 4 ? close + box.row_end + std::string(kLineEnd) : close);
  }
  box.frame = open.size() + close.size();
  const size_t longest = std::max({box.open[1].size, box.open[2].size, box.close[4].size});
  // A piece over 32 bytes would be cut by PutPiece, so the huge value sends every cell to
  // PutCellByEntry. It is half of SIZE_MAX so that adding the used bytes cannot wrap. The 32 to
  // spare cover the zeros PutPiece writes past the end of a piece.
  box.most = longest > 32 ? SIZE_MAX / 2
                          : std::max(box.open[1].size, box.open[2].size) + ShownWidth(kNameCapacity) + box.close[4].size + 32;
}

Outcome StartBox(platform::Disk& disk, const Config& config, std::string_view conference_text, ListBox& box) {
  if (auto end = WriteListHeader(disk, config, conference_text, box.writer)) return end;
  // Set only once the header is written; WriteCell relies on it to do this once per list.
  box.started = true;
  FrameBox(config, box);
  Put(box.writer, TopRule(config, kTopLeft, kTopRight));
  Put(box.writer, kLineEnd);
  return std::nullopt;
}

FramePiece MakePiece(const std::string& text) {
  FramePiece piece;
  std::memcpy(piece.bytes, text.data(), std::min(text.size(), sizeof piece.bytes));
  // Keeps the full length even when the copy was cut at 32 bytes, which is how FrameBox notices a
  // piece that is too long.
  piece.size = text.size();
  return piece;
}

void PutCellByEntry(const Config& config, ListBox& box, std::string_view name, int cell) {
  MakeEntryOfName(name, config, box.spill);
  Put(box.writer, cell == 1 ? box.row_start : box.cell_separator);
  Put(box.writer, box.spill.Entry);
  if (cell == 4) {
    Put(box.writer, box.row_end);
    Put(box.writer, kLineEnd);
  }
}

void CompleteRow(ListBox& box) {
  const int64_t e = static_cast<int64_t>(box.frame + ShownWidth(box.last_name));
  const int cell = box.column;
  // Each further cell adds its length plus a separator, less the colour codes that do not show.
  // With e = 26 the starts are 26, 43 and 60, giving 51, 34 and 17 blanks: 17 fewer for each cell
  // placed.
  const int64_t start = cell == 1 ? e : cell == 2 ? 2 * e - 9 : 3 * e - 18;
  // The test also keeps the unsigned count from wrapping: a start of 76 gives one blank, 77 or
  // more none.
  if (start <= 76) Put(box.writer, std::string(static_cast<size_t>(77 - start), ' '));
  Put(box.writer, box.row_end);
  Put(box.writer, kLineEnd);
  box.column = 0;
}

Outcome WriteCell(platform::Disk& disk, const Config& config, std::string_view conference_text, ListBox& box,
                  const UploadName& name) {
  if (!box.started) {
    if (auto end = StartBox(disk, config, conference_text, box)) return end;
  }
  const int cell = ++box.column;
  // The fourth cell brings its own row end, so the row counts as closed and CompleteRow is not
  // needed for it.
  if (cell == 4) box.column = 0;
  box.last_name = name.bytes.size();
  TextWriter& w = box.writer;
  if (w.used + box.most >= w.buffer.size()) {
    PutCellByEntry(config, box, name.bytes, cell);
    return std::nullopt;
  }
  char* out = w.buffer.data() + w.used;
  // The pieces must go in from left to right: each PutPiece leaves zeros behind its end, and the
  // next part overwrites them.
  out = PutPiece(out, box.open[cell]);
  out = PutShownName(out, name);
  out = PutPiece(out, box.close[cell]);
  // Counts up to the end of the last piece only, so the zeros after it are not part of the output.
  w.used = static_cast<size_t>(out - w.buffer.data());
  return std::nullopt;
}

Outcome WriteUploadList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                        TextReader& files, uint64_t& entries, platform::FileHandle& list) {
  ListBox box;
  std::string scratch;
  UploadName name;
  uint64_t listed = 0;
  const Vectors vectors = BestVectors();  // asked once, not after every line of another kind
  while (ReadUploadName(files, scratch, name)) {
    if (auto end = WriteCell(disk, config, conference_text, box, name)) return end;
    // Put returns nothing here; a failed write shows only in the writer's error, so it is looked
    // at after each cell.
    if (box.writer.error != platform::kOk) return RuntimeError(box.writer.error, site::kListWrite);
    ++listed;
    // Comes after WriteCell because PutPlainCells needs a started box. It takes the run of plain
    // lines that follows, and the loop handles the line it stopped at.
    listed += PutPlainCells(files, box, vectors);
  }
  // The loop ends alike at the end of the input and at a failed read; only this check tells them
  // apart.
  if (files.error != platform::kOk) return RuntimeError(files.error, site::kFilesRead);
  (void)platform::Close(files.file);  // an input: its close changes nothing
  entries = listed;
  if (listed == 0) return std::nullopt;

  SizeTotal total;
  if (auto end = ReadSizeTotal(disk, "SIZE." + std::string(conference_text), total)) return end;
  const std::string size_text = SizeText(total);
  // A column of 0 means the last row was full and already ended; completing it again would add a
  // stray row end.
  if (box.column != 0) CompleteRow(box);
  Put(box.writer, CreditRule(config, kBottomLeft, kBottomRight));
  Put(box.writer, kLineEnd);
  Put(box.writer, kLineEnd);
  Put(box.writer, TotalLine(config, size_text));
  Put(box.writer, kLineEnd);
  return SealList(box.writer, list);
}
