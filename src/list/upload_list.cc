#include "list/upload_list.h"

#include <cstring>
#include <string>

#include "list/conference_files.h"
#include "list/records.h"
#include "list/sizes.h"
#include "screen/colour_codes.h"
#include "util/scan.h"

namespace {

// A block is looked at while sixteen bytes more may be read behind it: the
// byte after every line end, and sixteen bytes from every name's start.
constexpr ptrdiff_t kReach = kBlockBytes + 16;
// The last lines of an input are taken from a copy of up to this many bytes.
constexpr ptrdiff_t kTailCopy = 8 * kBlockBytes;

// Where a run of cells stands in its output.
struct RunState {
  char* out;                 // the end of what is written
  const char* out_limit;     // a cell may start up to here: BoxFrame::widest before the output's end
  const CellFrame* cells;    // the frame's places
  const CellFrame* cell;     // the place of the next cell
  uint64_t placed = 0;
  uint64_t most = 0;         // the cells to place at the most
  bool out_of_reach = false; // the walk stopped where too little of the input was left to look at
};

// Places the cells of the plain lines from `line`, a block at a time while
// kReach bytes from the block may be read before `readable`, the lines
// ending before `end`. Returns the start of the first line not taken.
const char* WalkPlainLines(const char* line, const char* end, const char* readable, RunState& state) {
  RunState s = state;  // in registers while the lines go by
  s.out_of_reach = true;
  auto stop_at = [&state, &s](const char* line_not_taken) {
    state = s;
    return line_not_taken;
  };
  const char* block = line;
  if (readable - block < kReach || block >= end) return stop_at(line);
  const char* name_start = line;
  LineBits bits = LineBitsAt(block);
  for (;;) {
    const int at = FirstStop(block, bits.low);
    if (at == kBlockBytes) {  // the line goes on past the block
      name_start = AfterLastSeparator(block, bits.separators, name_start);
      block += kBlockBytes;
      if (readable - block < kReach || block >= end) return stop_at(line);
      bits = LineBitsAt(block);
      continue;
    }
    name_start = AfterLastSeparator(block, bits.separators & ((uint64_t{1} << at) - 1), name_start);
    const char* const stop = block + at;
    // A plain line: a separator in front of its name, a name of 1 to 12
    // bytes whose last is above the blank, so one place of a row whatever
    // it shows, CR LF, LF or CR behind it,
    // but not a CR last in the input, whose LF may come in the next block.
    const auto length = static_cast<size_t>(stop - name_start);
    uint16_t two;  // the byte after a stop may always be read
    std::memcpy(&two, stop, sizeof two);
    const char* next = stop + 2;
    if (two != ('\r' | '\n' << 8)) next = *stop == '\n' || (*stop == '\r' && stop + 1 != end) ? stop + 1 : nullptr;
    if (next == nullptr || name_start == line || length - 1 >= kNameWidth ||
        static_cast<unsigned char>(stop[-1]) <= 0x20 || s.out > s.out_limit || s.placed == s.most) {
      s.out_of_reach = false;
      return stop_at(line);
    }
    s.out = PutShortPiece(s.out, s.cell->open);
    s.out = PutShownName(s.out, {name_start, length}, 16);
    s.out = PutShortPiece(s.out, s.cell->close);
    if (++s.cell == s.cells + kCellsPerRow) s.cell = s.cells;
    ++s.placed;
    line = name_start = next;
    if (const ptrdiff_t offset = next - block; offset < kBlockBytes) {
      const uint64_t rest = ~uint64_t{0} << offset;
      bits.low &= rest;
      bits.separators &= rest;
    } else {
      block = next;
      if (readable - block < kReach || block >= end) return stop_at(line);
      bits = LineBitsAt(block);
    }
  }
}

}  // namespace

CellRun PutCellRun(std::string_view input, std::span<char> output, const BoxFrame& frame, size_t column,
                   uint64_t most) {
  if (!frame.short_pieces || output.size() < frame.widest || input.empty()) return {0, 0, 0, column};
  const char* const begin = input.data();
  const char* const end = begin + input.size();
  RunState s{output.data(), output.data() + (output.size() - frame.widest), frame.cells, frame.cells + column};
  s.most = most;
  const char* line = WalkPlainLines(begin, end, end, s);
  // The last lines from a copy with zeros behind it, which are neither a
  // stop nor a separator: the same rule, read within bounds.
  if (s.out_of_reach && end - line <= kTailCopy) {
    char tail[kTailCopy + kReach] = {};
    const auto left = static_cast<size_t>(end - line);
    std::memcpy(tail, line, left);
    line += WalkPlainLines(tail, tail + left, tail + sizeof tail, s) - tail;
  }
  return {static_cast<size_t>(line - begin), static_cast<size_t>(s.out - output.data()), s.placed,
          static_cast<size_t>(s.cell - s.cells)};
}

namespace {

// Creates the list under a temporary name and writes the title line and the
// empty line after it; a failure ends the run.
Outcome StartList(platform::Disk& disk, const Config& config, std::string_view conference_text, TextWriter& writer,
                  Writing writing) {
  if (const platform::DosError err = CreateWriter(disk, ListName(conference_text), writer, writing); err != platform::kOk)
    return RuntimeError(err, site::kListCreate);
  Put(writer, TitleLine(config));
  Put(writer, kLineEnd);
  Put(writer, kLineEnd);
  return std::nullopt;
}

// Makes the list whole and hands it over, sealed; any failure of a write or
// the flush ends the run and leaves no partial list.
Outcome SealList(TextWriter& writer, platform::FileHandle& list) {
  bool write_failed = false;
  if (const platform::DosError err = SealWriter(writer, list, write_failed); err != platform::kOk)
    return RuntimeError(err, write_failed ? site::kListWrite : site::kListClose);
  return std::nullopt;
}

// Places the cell of a name in the open row, `column` its places used (0
// to 3): a name wider than the places left starts a row of its own, the
// places it leaves filled as those of a last row are.
void PlaceCell(TextWriter& writer, const BoxFrame& frame, size_t& column, const UploadName& name, ShownName& shown) {
  ShowName(name.bytes, name.tail, shown);
  if (column + shown.places > kCellsPerRow) {
    Put(writer, frame.fills[column]);
    column = 0;
  }
  const std::span<char> room = Room(writer, frame.widest);
  const char* const end = PutNameCell(room.data(), frame, column, shown);
  Commit(writer, static_cast<size_t>(end - room.data()));
  column = (column + shown.places) % kCellsPerRow;
}

}  // namespace

namespace {

// The uploads of `files` from `name` on, which is read already: each counted,
// and placed in the box's rows of `writer` while fewer than `most` are; then
// the rest of the last row, and the row that counts the names left out.
Outcome WriteBoxRows(TextReader& files, NameScratch& scratch, UploadName& name, const Config& config,
                     const BoxFrame& frame, uint64_t most, TextWriter& writer, uint64_t& uploads) {
  ShownName shown;
  size_t column = 0;  // the places used of the open row
  uint64_t listed = 0;
  do {
    if (listed == most) {
      ++uploads;
      continue;
    }
    PlaceCell(writer, frame, column, name, shown);
    ++listed;
    // What follows whole in the window goes straight into the writer's room.
    while (listed < most) {
      const CellRun run = PutCellRun(Window(files), Room(writer, frame.widest), frame, column, most - listed);
      Consume(files, run.consumed);
      Commit(writer, run.written);
      if (run.placed == 0) break;
      listed += run.placed;
      column = run.column;
    }
    if (WriteError(writer) != platform::kOk) return RuntimeError(WriteError(writer), site::kListWrite);
  } while (ReadUploadName(files, scratch, name));
  if (ReadError(files) != platform::kOk) return RuntimeError(ReadError(files), site::kFilesRead);
  uploads += listed;
  if (column != 0) Put(writer, frame.fills[column]);
  if (uploads > listed) Put(writer, LeftOutRow(config, uploads - listed));
  return std::nullopt;
}

}  // namespace

Outcome WriteUploadList(platform::Disk& disk, const Config& config, std::string_view conference_text, uint64_t most,
                        TextReader& files, ListCount& counted, platform::FileHandle& list, Writing writing) {
  counted = {};
  NameScratch scratch;
  UploadName name;
  const bool any = ReadUploadName(files, scratch, name);
  if (ReadError(files) != platform::kOk) return RuntimeError(ReadError(files), site::kFilesRead);
  if (!any) {
    (void)CloseReader(files);  // an input: its close changes nothing
    return std::nullopt;
  }

  TextWriter writer;
  if (auto end = StartList(disk, config, conference_text, writer, writing)) return end;
  Put(writer, TopRule(config, kTopLeft, kTopRight));
  Put(writer, kLineEnd);
  const BoxFrame frame = FrameBox(config);
  uint64_t uploads = 0;
  if (auto end = WriteBoxRows(files, scratch, name, config, frame, most, writer, uploads)) return end;
  (void)CloseReader(files);  // an input: its close changes nothing
  counted.entries = uploads;

  if (auto end = ReadSizeTotal(disk, SizeName(conference_text), counted.total)) return end;
  Put(writer, CreditRule(config, kBottomLeft, kBottomRight));
  Put(writer, kLineEnd);
  Put(writer, kLineEnd);
  Put(writer, TotalLine(config, SizeText(counted.total)));
  Put(writer, kLineEnd);
  return SealList(writer, list);
}

Outcome WriteCombinedSection(platform::Disk& disk, const Config& config, std::string_view conference_text,
                             uint64_t most, const ListCount& counted, TextWriter& combined) {
  TextReader files;
  const platform::DosError err = OpenInputReader(disk, FilesName(conference_text), files);
  if (err == platform::kFileNotFound) return std::nullopt;
  if (err != platform::kOk) return RuntimeError(err, site::kFilesOpen);
  NameScratch scratch;
  UploadName name;
  const bool any = ReadUploadName(files, scratch, name);
  if (ReadError(files) != platform::kOk) return RuntimeError(ReadError(files), site::kFilesRead);
  if (any) {
    Put(combined, HeadingRow(config, conference_text, counted.entries, counted.total));
    uint64_t uploads = 0;
    if (auto end = WriteBoxRows(files, scratch, name, config, FrameBox(config), most, combined, uploads)) return end;
  }
  (void)CloseReader(files);  // an input: its close changes nothing
  return std::nullopt;
}

Outcome ReadNightUploads(platform::Disk& disk, std::string_view conference_text,
                         const std::function<void(const UploadData&)>& take) {
  TextReader files, sizes;
  platform::DosError err = OpenInputReader(disk, FilesName(conference_text), files);
  if (err == platform::kFileNotFound) return std::nullopt;
  if (err != platform::kOk) return RuntimeError(err, site::kFilesOpen);
  err = OpenInputReader(disk, SizeName(conference_text), sizes);
  if (err != platform::kOk && err != platform::kFileNotFound) return RuntimeError(err, site::kSizesOpen);
  const bool have_sizes = err == platform::kOk;
  NameScratch scratch;
  UploadName name;
  ShownName shown;
  uint64_t size_line = 0;  // the line of SIZE.<n> read next
  while (ReadUploadName(files, scratch, name)) {
    const uint64_t line = scratch.lines - 1;  // the upload's own line
    std::optional<int64_t> size;
    if (have_sizes) {
      for (; size_line < line && !AtEnd(sizes); ++size_line) SkipLine(sizes);
      if (size_line == line) {
        size = ReadSizeLine(sizes);
        ++size_line;
      }
    }
    ShowName(name.bytes, name.tail, shown);
    take({shown.text, name.bytes, size});
  }
  if (ReadError(files) != platform::kOk) return RuntimeError(ReadError(files), site::kFilesRead);
  if (have_sizes && ReadError(sizes) != platform::kOk) return RuntimeError(ReadError(sizes), site::kSizesRead);
  (void)CloseReader(files);  // inputs: their closes change nothing
  if (have_sizes) (void)CloseReader(sizes);
  return std::nullopt;
}

Outcome WriteEmptyDayList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                          platform::FileHandle& list, Writing writing) {
  TextWriter writer;
  if (auto end = StartList(disk, config, conference_text, writer, writing)) return end;
  // Centred on the width the longest text a setting holds would take.
  const size_t visible = colour_code::StripCodes(config.NoUploadsText).size();
  const size_t indent = visible < kSettingCapacity ? (kSettingCapacity - visible) / 2 : 0;
  Put(writer, TopRule(config, kPlainEnd, kPlainEnd));
  Put(writer, kLineEnd);
  Put(writer, std::string(indent, ' '));
  Put(writer, config.NoUploadsText);
  Put(writer, kLineEnd);
  Put(writer, CreditRule(config, kPlainEnd, kPlainEnd));
  Put(writer, kLineEnd);
  return SealList(writer, list);
}

Outcome WriteConferenceList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                            uint64_t most, ListCount& counted, platform::FileHandle& list, Writing writing) {
  counted = {};
  TextReader files;
  const platform::DosError err = OpenInputReader(disk, FilesName(conference_text), files);
  if (err != platform::kOk && err != platform::kFileNotFound) return RuntimeError(err, site::kFilesOpen);
  if (err == platform::kOk) {
    if (auto end = WriteUploadList(disk, config, conference_text, most, files, counted, list, writing)) return end;
    if (counted.entries > 0) return std::nullopt;
  }
  return WriteEmptyDayList(disk, config, conference_text, list, writing);
}
