// The name and the list cell of a FILES line: the name is the tail of the
// line by the backslash rule, its first 255 characters shown at least 12
// wide with no a-z and with nothing the board would act on, the cell Klor1
// "[" Klor3 name Klor1 "]", and a record reused for the next line keeps
// nothing of the one before. The same line in a FILES file, read through the
// block buffer from anywhere before a block's edge, gives the same cells, the
// name shown straight from the buffer as the list stage shows it, and the
// box's cells written as the list stage writes them, both ways of vectors.
#include "list/records.h"

#include <algorithm>
#include <cstring>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "expected_list.h"
#include "list/layout.h"
#include "memdisk.h"
#include "settings/config.h"
#include "support.h"

namespace {

// The cell by the rules, one byte of the name at a time: a-z upper case; a
// byte below the blank, DEL, and an "@" with "X" and two of 0-9 A-F behind it
// in the upper-cased name show as "_"; blanks in front up to 12 columns.
std::string ModelCell(const Config& config, std::string_view bare) {
  const std::string name = fuzz::Upper(bare.substr(0, fuzz::kFilesNameWidth));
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

void CheckLine(std::string_view line, const Config& config, UploadRecord& record) {
  const std::string_view name = ExtractName(line);
  // A view into the line itself, reaching to its end.
  FUZZ_CHECK(name.data() >= line.data() && name.data() + name.size() == line.data() + line.size());
  FUZZ_CHECK(name == fuzz::ModelExtractName(line));

  MakeEntry(line, config, record);
  const std::string cell = ModelCell(config, name);
  FUZZ_CHECK(record.Entry == cell);
  // The tests' model says the same.
  FUZZ_CHECK(cell == config.Klor1 + "[" + config.Klor3 + InCell(name.substr(0, fuzz::kFilesNameWidth)) + config.Klor1 + "]");
}

// What goes in front of the line in the file, so that it meets a block's edge.
enum class Filler { kNone, kLine, kBlanks, kLetters };

// `files` read as the list stage reads it gives one cell for every line
// whose bare name (its first 255 characters) shows a byte above the blank.
void CheckReadingPass(const std::string& files, const Config& config) {
  static std::vector<fuzz::ModelLine> lines;  // kept from input to input, as their storage is
  fuzz::ModelLines(files, SIZE_MAX, SIZE_MAX, lines);
  static std::vector<std::string> cells;
  cells.clear();
  for (const fuzz::ModelLine& line : lines) {
    const std::string name = fuzz::ModelExtractName(line.text).substr(0, fuzz::kFilesNameWidth);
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
    // As the list stage writes a cell: the name shown straight from the read
    // buffer where it may be (PutShownName), and by way of the Entry.
    char shown[kNameCapacity + 16];
    while (ReadUploadName(reader, scratch, name)) {
      FUZZ_CHECK(count < cells.size());
      const char* end = PutShownName(shown, name);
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
    FUZZ_CHECK(reader.error == platform::kOk);
    FUZZ_CHECK(count == cells.size());
    FUZZ_CHECK(platform::Close(reader.file) == platform::kOk);

    // As the list stage writes the box: runs of plain cells straight from the
    // read buffer (both ways of vectors alike), every other line by
    // ReadUploadName and WriteCell. The file stands whole in one buffer here.
    ListBox frames;
    FrameBox(config, frames);
    std::string expected;
    for (size_t i = 0; i < cells.size(); ++i) {
      const int cell = static_cast<int>(i % 4) + 1;
      const std::string& c = cells[i];
      // The model's cell is Klor1 "[" Klor3 name Klor1 "]": its name goes between the pieces.
      const std::string name = c.substr(config.Klor1.size() + 1 + config.Klor3.size(),
                                        c.size() - 2 * config.Klor1.size() - 2 - config.Klor3.size());
      expected += std::string(frames.open[cell].bytes, std::min<size_t>(frames.open[cell].size, 32)) + name +
                  std::string(frames.close[cell].bytes, std::min<size_t>(frames.close[cell].size, 32));
    }
    if (frames.most < kTextBufferSize / 4) {  // no piece longer than 32 bytes
      std::string by[2];
      for (const Vectors vectors : {Vectors::kNarrow, Vectors::kWide}) {
        if (vectors == Vectors::kWide && !HasWideVectors()) continue;
        std::string& written = by[vectors == Vectors::kWide];
        TextReader whole;
        Allocate(whole.buffer, files.size());
        std::memcpy(whole.buffer.data(), files.data(), files.size());
        whole.len = files.size();
        whole.started = whole.end = true;
        if (files.starts_with("\xEF\xBB\xBF")) whole.pos = 3;  // passed over as the first read does
        ListBox box;
        FrameBox(config, box);
        box.started = true;
        Allocate(box.writer.buffer, kTextBufferSize);
        auto drain = [&box, &written]() {
          if (box.writer.used > kTextBufferSize / 2) {
            written.append(box.writer.buffer.data(), box.writer.used);
            box.writer.used = 0;
          }
        };
        for (;;) {
          PutPlainCells(whole, box, vectors);
          drain();
          if (!ReadUploadName(whole, scratch, name)) break;
          FUZZ_CHECK(!WriteCell(*disk_handle, config, "3", box, name));
          drain();
        }
        written.append(box.writer.buffer.data(), box.writer.used);
        FUZZ_CHECK(written == expected);
      }
      if (HasWideVectors()) FUZZ_CHECK(by[0] == by[1]);
    }
  }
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
