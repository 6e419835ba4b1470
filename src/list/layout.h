// The list file UPLOADS.<n>: title line, a box of uploads four to a row, the
// rule with the credit and the total line, in CP437 with the board's colour codes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "list/records.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "util/ending.h"
#include "util/textio.h"

inline constexpr std::string_view kLineEnd = "\r\n";
// Box ends: the list's corners, and the plain rule of the empty-day box.
inline constexpr std::string_view kTopLeft = "\xDA";
inline constexpr std::string_view kTopRight = "\xBF";
inline constexpr std::string_view kBottomLeft = "\xC0";
inline constexpr std::string_view kBottomRight = "\xD9";
inline constexpr std::string_view kPlainEnd = "\xC4";

// The pieces of the file, each without its line end.
std::string TitleLine(const Config& config);
std::string TopRule(const Config& config, std::string_view left, std::string_view right);
std::string CreditRule(const Config& config, std::string_view left, std::string_view right);
std::string RowStart(const Config& config);
std::string CellSeparator(const Config& config);
std::string RowEnd(const Config& config);
std::string TotalLine(const Config& config, std::string_view size_text);

// Creates UPLOADS.<n> (under a temporary name until it is complete) and writes
// the title line and the empty line after it. A failure ends the run.
[[nodiscard]] Outcome WriteListHeader(platform::Disk& disk, const Config& config, std::string_view conference_text,
                        TextWriter& writer);

// Makes the writer's file whole once all is written and hands it over as
// `list`, sealed but not yet in place of UPLOADS.<n>; any failure of a write
// or the flush ends the run and leaves no partial list (the writer's file is
// released, and with it the unfinished replacement).
[[nodiscard]] Outcome SealList(TextWriter& writer, platform::FileHandle& list);

// The box as it is being written.
struct ListBox {
  TextWriter writer;
  bool started = false;  // the file is created with the first record
  int column = 0;        // cells on the open row, 0 to 3
  size_t last_cell = 0;  // the length of the last cell written
  std::string row_start, cell_separator, row_end;
};

// Creates the list file with the first record and writes what stands above
// the first row.
[[nodiscard]] Outcome StartBox(platform::Disk& disk, const Config& config, std::string_view conference_text, ListBox& box);

// Ends a last row of one to three cells: blanks to the width of a full row
// and the right edge, counted on the assumption of four-character colour
// codes from E, the last cell's length in characters. The start value is a
// plain number: a cell too long for the row gets no blanks.
void CompleteRow(ListBox& box);

// Places one record's cell in the box.
// Inline: an empty Outcome returned from a call per cell goes through memory
// and costs a stall each time.
[[nodiscard]] inline Outcome WriteCell(platform::Disk& disk, const Config& config, std::string_view conference_text,
                         ListBox& box, const UploadRecord& record) {
  if (!box.started) {
    if (auto end = StartBox(disk, config, conference_text, box)) return end;
  }
  const int cell = ++box.column;
  Put(box.writer, cell == 1 ? box.row_start : box.cell_separator);
  Put(box.writer, record.Entry);
  box.last_cell = record.Entry.size();
  if (cell == 4) {
    Put(box.writer, box.row_end);
    Put(box.writer, kLineEnd);
    box.column = 0;
  }
  return std::nullopt;
}

// The list stage: reads the uploads from FILES.<n>, opened as `files`, and
// SIZE.<n>, and writes the new UPLOADS.<n> as a sealed replacement, `list`,
// for the run to put in place. `entries` is the number of files listed; with
// none, nothing is written and SIZE.<n> is not read. A failed read of either,
// or a SIZE.<n> refused by platform::OpenInput, ends the run; a missing
// SIZE.<n> sums to 0.
[[nodiscard]] Outcome WriteUploadList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                                      TextReader& files, uint64_t& entries, platform::FileHandle& list);
