// The list file UPLOADS.<n>: title line, a box of uploads four to a row, the
// rule with the credit and the total line, in CP437 with the board's colour codes.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "list/records.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "util/ending.h"
#include "util/textio.h"
#include "util/wide.h"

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

// A piece of a cell's frame of at most 32 bytes, followed by zeros up to 32
// bytes, so that one copy of 32 bytes writes it whatever its length. Held in
// the box itself: no pointer to follow for each cell.
struct FramePiece {
  char bytes[32] = {};  // the piece (its first 32 bytes) and zeros after it
  size_t size = 0;      // the piece's own length, which may be more than 32
};

// Makes a FramePiece of `text`.
FramePiece MakePiece(const std::string& text);

// Writes a piece of at most 32 bytes at `out`, and zeros past its end up to
// 32 bytes: the room must be there. Returns the end of the piece. The fixed
// copy took the 1,000,000-upload run of scripts/bench.sh from 224 to 213
// million instructions, against CopyBytes' choice of a copy by the length.
inline char* PutPiece(char* out, const FramePiece& piece) {
  std::memcpy(out, piece.bytes, 32);
  return out + piece.size;
}

// The box as it is being written.
struct ListBox {
  TextWriter writer;
  bool started = false;  // the file is created with the first record
  int column = 0;        // cells on the open row, 0 to 3
  size_t last_name = 0;  // the length of the last cell's bare name
  std::string row_start, cell_separator, row_end;
  // What stands around the name of cell 1 to 4 of a row: the row start or the
  // separator, then Klor1 "[" Klor3; Klor1 "]", and for the fourth cell the
  // row end and CR LF.
  FramePiece open[5], close[5];
  size_t frame = 0;      // the cell's length without its name: 2 Klor1, Klor3, brackets
  // The room a cell needs to be written in place: the most one cell and its
  // row's end can take, and 32 to spare; more than any buffer when a piece
  // is longer than 32 bytes.
  size_t most = 0;
  UploadRecord spill;    // the cell of the old way, near the buffer's end
};

// Makes the box's frame pieces and room from the colours.
void FrameBox(const Config& config, ListBox& box);
// Creates the list file with the first record, frames the box and writes
// what stands above the first row.
[[nodiscard]] Outcome StartBox(platform::Disk& disk, const Config& config, std::string_view conference_text, ListBox& box);

// Ends a last row of one to three cells: blanks to the width of a full row
// and the right edge, counted on the assumption of four-character colour
// codes from E, the last cell's length in characters. The start value is a
// plain number: a cell too long for the row gets no blanks.
void CompleteRow(ListBox& box);

// Places one cell by way of the record's Entry and Put: where the buffer has
// too little room left for the cell to be written into it in place.
void PutCellByEntry(const Config& config, ListBox& box, std::string_view name, int cell);

// Places the cell of one upload's bare name (ReadUploadName) in the box.
[[nodiscard]] Outcome WriteCell(platform::Disk& disk, const Config& config, std::string_view conference_text,
                                ListBox& box, const UploadName& name);

// Places the cells of the plain upload lines (CutPlainLine) that follow in
// the read buffer, straight into the writer's buffer, until a line of
// another kind, the buffer's last kPlainLineLook bytes or a writer with too
// little room for a cell; the box must be started. Returns how many it
// placed. Both ways of vectors leave the same bytes and the same reader,
// writer and box; kWide only where HasWideVectors.
uint64_t PutPlainCells(TextReader& files, ListBox& box, Vectors vectors = BestVectors());

// The list stage: reads the uploads from FILES.<n>, opened as `files`, and
// SIZE.<n>, and writes the new UPLOADS.<n> as a sealed replacement, `list`,
// for the run to put in place. `entries` is the number of files listed; with
// none, nothing is written and SIZE.<n> is not read. A failed read of either,
// or a SIZE.<n> refused by platform::OpenInput, ends the run; a missing
// SIZE.<n> sums to 0.
[[nodiscard]] Outcome WriteUploadList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                                      TextReader& files, uint64_t& entries, platform::FileHandle& list);
