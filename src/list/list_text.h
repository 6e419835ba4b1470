// The text of the list file UPLOADS.<n>: the title line, the box of uploads
// four to a row with its rules, the credit and the total line, in CP437 with
// the board's colour codes. Nothing here reads or writes a file.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "list/records.h"
#include "list/sizes.h"
#include "screen/colour_codes.h"
#include "settings/config.h"

inline constexpr std::string_view kLineEnd = "\r\n";
// Box ends: the list's corners, and the plain rule of the empty-day box.
inline constexpr std::string_view kTopLeft = "\xDA";
inline constexpr std::string_view kTopRight = "\xBF";
inline constexpr std::string_view kBottomLeft = "\xC0";
inline constexpr std::string_view kBottomRight = "\xD9";
inline constexpr std::string_view kPlainEnd = "\xC4";

// The box's geometry in visible columns; the colour codes take none.
inline constexpr size_t kRuleFill = 67;           // the top rule's "═" between its two "─"
inline constexpr size_t kCreditFill = 51;         // the lower rule's "═" in front of the credit
inline constexpr size_t kRowStartColumns = 4;     // "│ » "
inline constexpr size_t kSeparatorColumns = 3;    // " φ "
inline constexpr size_t kRowEndColumns = 2;       // " │"
inline constexpr size_t kCellsPerRow = 4;
inline constexpr size_t kBoxColumns = 1 + 1 + kRuleFill + 1 + 1;  // corner, "─", fill, "─", corner
// A cell of a 12-character name: "[", the name, "]".
inline constexpr size_t kCellColumns = 1 + kNameWidth + 1;
// No line of the list is wider than this.
inline constexpr size_t kMostColumns = 79;
static_assert(kRowStartColumns + kCellsPerRow * kCellColumns + (kCellsPerRow - 1) * kSeparatorColumns +
                  kRowEndColumns == kBoxColumns,
              "a full row of 12-character names is as wide as the rules");
// The characters of a cell's colour codes (Klor1, Klor3, Klor1), as the
// completion of a last row assumes them: four characters each.
inline constexpr size_t kCellCodes = 3 * colour_code::kLength;
// A last row of c cells is completed as if each were as long as its last,
// E characters with its codes: it is taken to end at c * E less
// kCompletionStep for every cell after the first, and blanks fill it to
// kCompletionEnd. With four-character codes that is the box's width.
inline constexpr size_t kCompletionEnd = kBoxColumns - kRowEndColumns - kRowStartColumns + kCellCodes;
inline constexpr size_t kCompletionStep = kCellCodes - kSeparatorColumns;

// The pieces of the file, each without its line end.
std::string TitleLine(const Config& config);
std::string TopRule(const Config& config, std::string_view left, std::string_view right);
std::string CreditRule(const Config& config, std::string_view left, std::string_view right);
std::string RowStart(const Config& config);
std::string CellSeparator(const Config& config);
std::string RowEnd(const Config& config);
std::string TotalLine(const Config& config, std::string_view size_text);
// A row of the box that holds a text of its own, left-aligned in the row:
// `text` with its colour codes, `visible` the columns it takes.
std::string TextRow(const Config& config, std::string_view text, size_t visible);
// The row that ends a list of which names were left out: "... and 1.234
// more files", with its line end.
std::string LeftOutRow(const Config& config, uint64_t left_out);
// The heading row of a conference in the combined file: its number, its
// uploads and their bytes, with its line end.
std::string HeadingRow(const Config& config, std::string_view conference_text, uint64_t uploads,
                       const SizeTotal& total);
// The total line of the combined file: the board's bytes and its uploads.
std::string BoardTotalLine(const Config& config, const SizeTotal& total, uint64_t uploads);

// A piece of a cell's frame. One of up to 32 bytes is held in place, zeros
// after it, so that one copy of 32 bytes writes it whatever its length.
struct FramePiece {
  char bytes[32] = {};  // a short piece and zeros up to 32 bytes
  size_t size = 0;      // the piece's length
  std::string text;     // the piece, when it is longer than 32 bytes
};
// Writes a piece of up to 32 bytes at `out`, and zeros past its end up to
// 32 bytes from `out`. Returns the end of the piece.
[[gnu::always_inline]] inline char* PutShortPiece(char* out, const FramePiece& piece) {
  std::memcpy(out, piece.bytes, sizeof piece.bytes);
  return out + piece.size;
}
// Writes a piece of any length at `out`, as PutShortPiece does a short one.
[[gnu::always_inline]] inline char* PutPiece(char* out, const FramePiece& piece) {
  if (piece.size <= sizeof piece.bytes) return PutShortPiece(out, piece);
  std::memcpy(out, piece.text.data(), piece.size);
  return out + piece.size;
}

// The room for a name in a cell that takes `places` places of a row, 1 to
// 4: the name columns of a cell, and for every place more a whole cell and
// the separator before it (12, 29, 46 and 63).
constexpr size_t NameRoom(size_t places) { return kNameWidth + (places - 1) * (kCellColumns + kSeparatorColumns); }
// The widest a name may show: a whole row.
inline constexpr size_t kRowNameRoom = NameRoom(kCellsPerRow);
// What marks the middle left out of a name too wide for a row.
inline constexpr char kShortened = '~';
// The characters a shortened name shows of its beginning and of its end.
inline constexpr size_t kShownHead = (kRowNameRoom - 1) / 2;
inline constexpr size_t kShownTail = kRowNameRoom - 1 - kShownHead;
static_assert(4 * kShownTail <= kNameTailCapacity, "the end kept of a long name holds what it shows of it");

// How a name stands in the box.
struct ShownName {
  std::string text;   // what it shows (AppendShownText), shortened to kRowNameRoom
  size_t places = 1;  // the places of a row it takes, 1 to 4
};
// Makes the ShownName of a bare name, and of its tail where it is longer
// than kNameCapacity (UploadName::tail): a name wider than a row keeps its
// beginning and its end, the extension with it, with kShortened between.
void ShowName(std::string_view bare, std::string_view tail, ShownName& shown);
inline void ShowName(std::string_view bare, ShownName& shown) { ShowName(bare, {}, shown); }

// What stands around the name of a cell in one place of a row.
struct CellFrame {
  FramePiece open;   // the row start or the separator, then Klor1 "[" Klor3
  FramePiece close;  // Klor1 "]", and in the last place the row end and CR LF
};

// The frame of the box.
struct BoxFrame {
  CellFrame cells[kCellsPerRow];  // by place in the row, 0 to 3
  size_t cell_codes = 0;  // a cell's characters besides its name: Klor1 "[" Klor3, Klor1 "]"
  size_t widest = 0;      // the most a cell of any place and width takes, and the copies' slack
  bool short_pieces = false;  // every piece is of up to 32 bytes
  std::string row_end;    // RowEnd
  // What ends a row of 1 to 3 places used (index 1 to 3): the blanks of
  // the completion, the row end, CR LF.
  std::string fills[kCellsPerRow];
};

// Makes the frame of the box from the colours.
BoxFrame FrameBox(const Config& config);
// Writes the cell of a bare name of up to 12 bytes in its place of the row,
// with the row's start or its end where the place has them; `readable` as
// PutShownName has it. Returns the end of what it wrote.
[[gnu::always_inline]] inline char* PutCell(char* out, const CellFrame& cell, std::string_view name, size_t readable) {
  out = PutPiece(out, cell.open);
  out = PutShownName(out, name, readable);
  return PutPiece(out, cell.close);
}
// Writes the cell of a shown name from place `place` of the row on: the
// open piece of that place, the name right-aligned in its NameRoom, the
// close piece of its last place. Needs BoxFrame::widest of room.
char* PutNameCell(char* out, const BoxFrame& frame, size_t place, const ShownName& shown);

// One list cell, the board's Entry, as the first place of a row shows it:
// Klor1 "[" Klor3 name Klor1 "]", the name right-aligned in its NameRoom.
struct UploadRecord {
  std::string Entry;
};
// Fills the record's Entry from one line without its line end.
void MakeEntry(std::string_view line, const Config& config, UploadRecord& record);
// The same from the bare name itself, and its tail where it has one.
void MakeEntryOfName(std::string_view name, const Config& config, UploadRecord& record, std::string_view tail = {});
