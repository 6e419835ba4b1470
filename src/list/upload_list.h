// The list stage: one conference's new UPLOADS.<n>, the list of its uploads
// read from FILES.<n> with the total of SIZE.<n>, or the empty day.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>

#include "list/list_text.h"
#include "list/sizes.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "util/ending.h"
#include "util/textio.h"

// What a conference's list counted.
struct ListCount {
  uint64_t entries = 0;  // the uploads of FILES.<n>, shown or not
  SizeTotal total;       // the sum of SIZE.<n>
};

// Opens FILES.<n> once and writes the new UPLOADS.<n> from it, sealed as
// `list` for the run to put in place: the list of its uploads, at most
// `most` of their names shown, or the empty-day list when no FILES.<n>
// stands there (see platform::OpenInput) or it holds no upload. A FILES.<n>
// this user may not read ends the run, as does any failed step of the lists.
// A dry run reads and counts the same, judges the list and makes no file.
[[nodiscard]] Outcome WriteConferenceList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                                          uint64_t most, ListCount& counted, platform::FileHandle& list,
                                          Writing writing = Writing::kFiles);

// The list of the uploads of FILES.<n>, opened as `files`, with the total of
// SIZE.<n>, sealed as `list`: at most `most` names, then a row that counts
// the others. With no upload nothing is created and SIZE.<n> is not read. A
// failed read of either, or a SIZE.<n> refused by platform::OpenInput, ends
// the run; a missing SIZE.<n> sums to 0.
[[nodiscard]] Outcome WriteUploadList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                                      uint64_t most, TextReader& files, ListCount& counted,
                                      platform::FileHandle& list, Writing writing = Writing::kFiles);

// The conference's part of the combined file: its heading row with what its
// list counted, then its names read from FILES.<n> again, in the rows of its
// list; nothing where FILES.<n> holds no upload now.
[[nodiscard]] Outcome WriteCombinedSection(platform::Disk& disk, const Config& config, std::string_view conference_text,
                                           uint64_t most, const ListCount& counted, TextWriter& combined);

// One upload as the night's data tells it.
struct UploadData {
  std::string_view shown;       // code page 437, as its cell shows it, without blanks
  std::string_view bare;        // the bare name's bytes as read (its first 255)
  std::optional<int64_t> size;  // what the line of SIZE.<n> beside it gave, if anything
};
// Reads FILES.<n> and SIZE.<n> side by side, the line of each upload with
// the same line of SIZE.<n>, and hands every upload to `take`, in order.
[[nodiscard]] Outcome ReadNightUploads(platform::Disk& disk, std::string_view conference_text,
                                       const std::function<void(const UploadData&)>& take);

// The empty-day list: the title and a small box with the no-uploads text,
// sealed as `list`.
[[nodiscard]] Outcome WriteEmptyDayList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                                        platform::FileHandle& list, Writing writing = Writing::kFiles);

// What PutCellRun did.
struct CellRun {
  size_t consumed = 0;   // bytes of the input taken: whole lines with their line ends
  size_t written = 0;    // bytes of the output filled
  uint64_t placed = 0;   // cells placed
  size_t column = 0;     // cells on the open row afterwards, 0 to 3
};
// The cells of the plain upload lines at the start of `input`, as the board
// writes them, written into `output` from place `column` (0 to 3) of the
// open row on: a separator in front of the name, a name of up to 12 bytes
// whose last is above the blank, a CR LF, LF or CR behind it. It
// stops at the first line of another kind, the last bytes of the input, or
// an output with too little room for a cell (BoxFrame::widest), and leaves
// the rest to ReadUploadName; with a piece of the frame longer than 32
// bytes it takes no line at all. It places `most` cells at the most.
CellRun PutCellRun(std::string_view input, std::span<char> output, const BoxFrame& frame, size_t column,
                   uint64_t most = UINT64_MAX);
