// The name and the list cell of a FILES line: the name is the tail of the
// line by the backslash rule, its first 255 characters shown at least 12
// wide with no a-z and with nothing the board would act on, the cell Klor1
// "[" Klor3 name Klor1 "]", and a record reused for the next line keeps
// nothing of the one before. The same line in a FILES file, read through the
// block buffer from anywhere before a block's edge, gives the same cells, the
// name shown straight from the buffer as the list stage shows it, and the
// box's cells written as the list stage writes them, the runs of plain lines
// included.
#include "list/records.h"

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expected_list.h"
#include "list/list_text.h"
#include "list/upload_list.h"
#include "memdisk.h"
#include "settings/config.h"
#include "support.h"

namespace {

// The cell by the rules, one byte of the name at a time: a-z upper case; a
// byte below the blank, DEL, and an "@" with "X" and two of 0-9 A-F behind it
// in the upper-cased name show as "_"; blanks in front up to 12 columns.
std::string ModelCell(const Config& config, std::string_view bare) {
  const std::string name = ModelUpper(bare.substr(0, kFilesNameWidth));
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string shown;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const std::string_view after = std::string_view(name).substr(i + 1, 3);
    const bool code = c == '@' && after.size() == 3 && after[0] == 'X' && kHex.find(after[1]) != std::string_view::npos &&
                      kHex.find(after[2]) != std::string_view::npos;
    shown += c < 0x20 || c == 0x7F || code ? '_' : name[i];
  }
  if (shown.size() < 12) shown.insert(0, 12 - shown.size(), ' ');
  return config.Klor1 + "[" + config.Klor3 + shown + config.Klor1 + "]";
}

void CheckLine(std::string_view bytes, const Config& config, UploadRecord& record) {
  // One line of a FILES file holds no line end and no Ctrl-Z.
  const std::string line = OneLine(bytes);
  const std::string_view name = ExtractName(line);
  // A view into the line itself, its first 255 characters.
  FUZZ_CHECK(name.data() >= line.data() && name.data() + name.size() <= line.data() + line.size());
  FUZZ_CHECK(name == ModelBareName(line));

  MakeEntry(line, config, record);
  const std::string cell = ModelCell(config, name);
  FUZZ_CHECK(record.Entry == cell);
  // The tests' model says the same.
  FUZZ_CHECK(cell == config.Klor1 + "[" + config.Klor3 + InCell(name) + config.Klor1 + "]");
}

// What goes in front of the line in the file, so that it meets a block's edge.
enum class Filler { kNone, kLine, kBlanks, kLetters };

// The text of a piece of the box's frame.
std::string PieceText(const FramePiece& piece) {
  return piece.size <= sizeof piece.bytes ? std::string(piece.bytes, piece.size) : piece.text;
}

// The box's cells as the list stage writes them: runs of plain lines
// straight from the window (PutCellRun), every other line by ReadUploadName
// and PutCell, each cell the model's in its frame.
void CheckBox(const Config& config, const std::vector<std::string>& cells) {
  const BoxFrame frame = FrameBox(config);
  static std::string expected;
  expected.clear();
  for (size_t i = 0; i < cells.size(); ++i) {
    const CellFrame& place = frame.cells[i % kCellsPerRow];
    const std::string& c = cells[i];
    // The model's cell is Klor1 "[" Klor3 name Klor1 "]": its name goes between the pieces.
    const size_t open = config.Klor1.size() + 1 + config.Klor3.size();
    expected += PieceText(place.open) + c.substr(open, c.size() - open - config.Klor1.size() - 1) + PieceText(place.close);
  }
  static const std::string path = std::string(fuzz::kMemRoot) + "/FILES.3";
  platform::DiskHandle disk_handle = platform::NewDisk();
  TextReader reader;
  FUZZ_CHECK(OpenReader(*disk_handle, path, reader) == platform::kOk);
  static std::string written, scratch;
  static std::vector<char> room(kTextBufferSize);
  written.clear();
  size_t column = 0;
  auto runs = [&]() {
    for (;;) {
      const std::string_view window = Window(reader);
      const CellRun run = PutCellRun(window, room, frame, column);
      FUZZ_CHECK(run.consumed <= window.size() && run.written <= room.size() && run.column < kCellsPerRow);
      FUZZ_CHECK((run.column + kCellsPerRow - column) % kCellsPerRow == run.placed % kCellsPerRow);
      Consume(reader, run.consumed);
      written.append(room.data(), run.written);
      column = run.column;
      if (run.placed == 0) break;
    }
  };
  UploadName name;
  runs();
  while (ReadUploadName(reader, scratch, name)) {
    char* const end = PutCell(room.data(), frame.cells[column], name.bytes, name.readable);
    written.append(room.data(), static_cast<size_t>(end - room.data()));
    column = (column + 1) % kCellsPerRow;
    runs();
  }
  FUZZ_CHECK(CloseReader(reader) == platform::kOk);
  FUZZ_CHECK(written == expected);
}

// `files` read as the list stage reads it gives one cell for every line
// whose bare name (its first 255 characters) shows a byte above the blank.
void CheckReadingPass(const std::string& files, const Config& config) {
  static std::vector<ModelLine> lines;  // kept from input to input, as their storage is
  ModelLines(files, SIZE_MAX, SIZE_MAX, lines);
  static std::vector<std::string> cells;
  cells.clear();
  for (const ModelLine& line : lines) {
    const std::string name = ModelExtractName(line.text).substr(0, kFilesNameWidth);
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) > 0x20; }))
      cells.push_back(ModelCell(config, name));
  }

  fuzz::InstallMemDisk();
  static const std::string path = std::string(fuzz::kMemRoot) + "/FILES.3";
  fuzz::MemPut(path, 'f', files);
  {
    platform::DiskHandle disk_handle = platform::NewDisk();
    TextReader reader;
    FUZZ_CHECK(OpenReader(*disk_handle, path, reader) == platform::kOk);
    static std::string scratch;
    UploadName name;
    size_t count = 0;
    // As the general reading writes a cell: the name shown from where it
    // stands, with what may be read behind it, and by way of the Entry.
    char shown[kNameCapacity + kShownNameSlack];
    while (ReadUploadName(reader, scratch, name)) {
      FUZZ_CHECK(count < cells.size());
      const char* end = PutShownName(shown, name.bytes, name.readable);
      FUZZ_CHECK(config.Klor1 + "[" + config.Klor3 + std::string(shown, static_cast<size_t>(end - shown)) + config.Klor1 +
                     "]" ==
                 cells[count]);
      UploadRecord record;
      MakeEntryOfName(name.bytes, config, record);
      FUZZ_CHECK(record.Entry == cells[count]);
      // Only the name is kept of a line, never the line.
      FUZZ_CHECK(scratch.size() <= kNameCapacity + 2);
      ++count;
    }
    FUZZ_CHECK(ReadError(reader) == platform::kOk);
    FUZZ_CHECK(count == cells.size());
    FUZZ_CHECK(CloseReader(reader) == platform::kOk);
  }
  CheckBox(config, cells);
  FUZZ_CHECK(fuzz::MemOpenCount() == 0);
}

}  // namespace

// Byte 0: bits 0 to 2 the length of Klor1 (0 to 7), bits 3 to 7 how many
// bytes before a block's edge the line starts. Byte 1: bits 0 to 2 the length
// of Klor3, bits 6 and 7 what stands in front of the line: nothing, a line
// of blanks (no upload), or blanks or letters the line goes on from. Klor1
// and Klor3 come next; the rest is the line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t klor1 = data[0] & 7, klor3 = data[1] & 7;
  const size_t before = data[0] >> 3;
  const auto filler = static_cast<Filler>(data[1] >> 6);
  if (size < 2 + klor1 + klor3) return 0;
  const char* p = reinterpret_cast<const char*>(data) + 2;
  Config config;
  config.Klor1.assign(p, klor1);
  config.Klor3.assign(p + klor1, klor3);
  const std::string line(p + klor1 + klor3, size - 2 - klor1 - klor3);

  UploadRecord fresh;
  CheckLine(line, config, fresh);

  // As the reading pass does: one record for every line, filled anew.
  UploadRecord reused;
  reused.Entry.assign(300, 'q');
  CheckLine(std::string(line.rbegin(), line.rend()), config, reused);
  CheckLine(line, config, reused);
  FUZZ_CHECK(reused.Entry == fresh.Entry);

  static std::string files;  // a block of filler is made once
  files.clear();
  if (filler != Filler::kNone) {
    files.assign(kTextBufferSize - before, filler == Filler::kLetters ? 'a' : ' ');
    if (filler == Filler::kLine) files.back() = '\n';
  }
  files += line;
  CheckReadingPass(files, config);
  return 0;
}
