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

// The cell of a whole bare name by the tests' model (InCell): Klor1 "["
// Klor3 name Klor1 "]".
std::string ModelCell(const Config& config, std::string_view bare) {
  return config.Klor1 + "[" + config.Klor3 + InCell(bare) + config.Klor1 + "]";
}

// What a cell of a UTF-8 name must be all the same: its frame, and code
// page 437 text right-aligned in the room of its places, acting on nothing.
bool PlausibleCell(const Config& config, const std::string& entry) {
  const std::string open = config.Klor1 + "[" + config.Klor3, close = config.Klor1 + "]";
  if (entry.size() < open.size() + close.size() || entry.compare(0, open.size(), open) != 0 ||
      entry.compare(entry.size() - close.size(), close.size(), close) != 0)
    return false;
  const std::string name = entry.substr(open.size(), entry.size() - open.size() - close.size());
  if (name.size() != 12 && name.size() != 29 && name.size() != 46 && name.size() != 63) return false;
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F || (c >= 'a' && c <= 'z')) return false;
  return true;
}

void CheckLine(std::string_view bytes, const Config& config, UploadRecord& record) {
  // One line of a FILES file holds no line end and no Ctrl-Z.
  const std::string line = OneLine(bytes);
  const std::string_view name = ExtractName(line);
  // A view into the line itself, its first 255 characters.
  FUZZ_CHECK(name.data() >= line.data() && name.data() + name.size() <= line.data() + line.size());
  FUZZ_CHECK(name == ModelBareName(line));

  MakeEntry(line, config, record);
  const std::string whole = ModelExtractName(line);
  if (ModelMayBeUtf8(whole)) {
    FUZZ_CHECK(PlausibleCell(config, record.Entry));
  } else {
    FUZZ_CHECK(record.Entry == ModelCell(config, whole));
  }
}

// What goes in front of the line in the file, so that it meets a block's edge.
enum class Filler { kNone, kLine, kBlanks, kLetters };

// The list as the list stage writes it from the FILES.3 of the memory
// disk: runs of plain lines straight from the window, every other line by
// the general reading, each cell the model's in its place of the rows.
void CheckStage(const Config& config, const std::vector<std::string>& cells, bool utf8) {
  platform::DiskHandle disk_handle = platform::NewDisk();
  platform::Disk& disk = *disk_handle;
  FUZZ_CHECK(platform::ChangeDir(disk, fuzz::kMemRoot) == platform::kOk);
  TextReader files;
  FUZZ_CHECK(OpenInputReader(disk, "FILES.3", files) == platform::kOk);
  ListCount counted;
  platform::FileHandle list;
  FUZZ_CHECK(!WriteUploadList(disk, config, "3", UINT64_MAX, files, counted, list).has_value());
  FUZZ_CHECK(counted.entries == cells.size());
  if (counted.entries == 0) return;
  FUZZ_CHECK(platform::PlaceReplacement(list) == platform::kOk);
  static const std::string path = std::string(fuzz::kMemRoot) + "/UPLOADS.3";
  const std::string written(fuzz::MemFile(path).value_or(""));
  if (!utf8) {
    ListLook look;
    look.k1 = config.Klor1;
    look.k2 = look.k4 = look.k5 = "";
    look.k3 = config.Klor3;
    look.bbs_name = config.BBSName;
    static std::vector<std::string> names;
    names.clear();
    const size_t open = config.Klor1.size() + 1 + config.Klor3.size();
    for (const std::string& c : cells) names.push_back(c.substr(open, c.size() - open - config.Klor1.size() - 1));
    FUZZ_CHECK(written == ExpectedList(look, names, "         0"));
  }
}

// `files` read as the list stage reads it gives one cell for every line
// whose bare name (its first 255 characters) shows a byte above the blank,
// the cell of the whole name.
void CheckReadingPass(const std::string& files, const Config& config) {
  static std::vector<ModelLine> lines;  // kept from input to input, as their storage is
  ModelLines(files, SIZE_MAX, SIZE_MAX, lines);
  static std::vector<std::string> cells;
  cells.clear();
  bool utf8 = false;
  for (const ModelLine& line : lines) {
    const std::string whole = ModelExtractName(line.text);
    const std::string_view kept = std::string_view(whole).substr(0, kFilesNameWidth);
    if (std::any_of(kept.begin(), kept.end(), [](char c) { return static_cast<unsigned char>(c) > 0x20; })) {
      cells.push_back(ModelCell(config, whole));
      utf8 |= ModelMayBeUtf8(whole);
    }
  }

  fuzz::InstallMemDisk();
  static const std::string path = std::string(fuzz::kMemRoot) + "/FILES.3";
  fuzz::MemPut(path, 'f', files);
  {
    platform::DiskHandle disk_handle = platform::NewDisk();
    TextReader reader;
    FUZZ_CHECK(OpenReader(*disk_handle, path, reader) == platform::kOk);
    static NameScratch scratch;
    UploadName name;
    size_t count = 0;
    // As the general reading writes a cell: a name of one place shown from
    // where it stands, with what may be read behind it, and every name by
    // way of the Entry.
    char shown[kNameCapacity + kShownNameSlack];
    while (ReadUploadName(reader, scratch, name)) {
      FUZZ_CHECK(count < cells.size());
      UploadRecord record;
      MakeEntryOfName(name.bytes, config, record, name.tail);
      if (!utf8) {
        FUZZ_CHECK(record.Entry == cells[count]);
        if (name.bytes.size() <= kNameWidth) {
          const char* end = PutShownName(shown, name.bytes, name.readable);
          FUZZ_CHECK(config.Klor1 + "[" + config.Klor3 + std::string(shown, static_cast<size_t>(end - shown)) +
                         config.Klor1 + "]" ==
                     cells[count]);
        }
      } else {
        FUZZ_CHECK(PlausibleCell(config, record.Entry));
      }
      // Only the start and the end of a name are kept, never the line.
      FUZZ_CHECK(scratch.head.size() <= kNameCapacity + 2 && scratch.tail.size() <= 2 * kNameTailCapacity);
      ++count;
    }
    FUZZ_CHECK(ReadError(reader) == platform::kOk);
    FUZZ_CHECK(count == cells.size());
    FUZZ_CHECK(CloseReader(reader) == platform::kOk);
  }
  CheckStage(config, cells, utf8);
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
