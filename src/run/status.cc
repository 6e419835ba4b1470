#include "run/status.h"

#include <array>

#include "screen/cp437.h"

#include "run/title.h"
#include "util/number.h"

namespace {

// The index is the number of the missing value, counted from 1, so entry 0 is only a filler.
// ShowConfigErrors looks up without a check: its numbers must be 0 to 9, and the order here must
// match theirs.
constexpr std::array<std::string_view, 10> kConfigMessages = {
    "",
    "\xFE Path not configurated",
    "\xFE klor 1 not configurated",
    "\xFE klor 2 not configurated",
    "\xFE klor 3 not configurated",
    "\xFE klor 4 not configurated",
    "\xFE klor 5 not configurated",
    "\xFE BBSName not configurated",
    "\xFE String for NO UPLOADS TODAY not configurated",
    "\xFE Path to PCBoard Directory not configurated",
};

// A status row: the bullet and a blank in light blue, the text in white.
void StatusBullet(Screen& s, int row) {
  SetColour(s, kLightBlue);
  GotoXY(s, 1, row);
  WriteText(s, "\xFE ");
  // The cursor is now in column 3 and the colour white; callers write their text straight on.
  SetColour(s, kWhite);
}

}  // namespace

void ShowStart(Screen& s) {
  ClearScreen(s);
  SetColour(s, kWhite);
  WriteCentered(s, kTitleText, 1);
  StatusBullet(s, 3);
  WriteText(s, "Reading Config : ");
}

void ShowArgumentError(Screen& s, size_t count) {
  SetColour(s, kLightRed);
  // The cursor may still stand behind "Reading Config : ", so that row is ended first.
  LineEnd(s);
  // The caller has already let the right count, 2, pass; here it would be called too many.
  WriteText(s, count == 0 ? "NO PARAMETERS GIVEN!" : count == 1 ? "TO FEW PARAMETERS!" : "TOO MANY PARAMETERS!");
  LineEnd(s);
  WriteText(s, kUsageLine);
  LineEnd(s);
  SetColour(s, kWhite);
}

void ShowOptionError(Screen& s, std::string_view option) {
  SetColour(s, kLightRed);
  LineEnd(s);
  WriteText(s, "INVALID OPTION ");
  WriteText(s, option.substr(0, 60));
  LineEnd(s);
  WriteText(s, kUsageLine);
  LineEnd(s);
  SetColour(s, kWhite);
}

void ShowNoConfig(Screen& s) {
  // The start screen goes, with its unfinished "Reading Config" row, and the title is written
  // anew.
  ClearScreen(s);
  SetColour(s, kWhite);
  WriteCentered(s, kTitleText, 1);
  LineEnd(s);
  SetColour(s, kLightBlue);
  WriteText(s, "\xFE");
  SetColour(s, kLightRed);
  WriteText(s, " NO CONFIG FILE FOUND ");
  SetColour(s, kWhite);
  LineEnd(s);
}

namespace {
// A failure's own row: the bullet in light blue, the text and the name in light red.
void ShowProblem(Screen& s, std::string_view text, std::string_view name) {
  LineEnd(s);
  SetColour(s, kLightBlue);
  WriteText(s, "\xFE");
  SetColour(s, kLightRed);
  WriteText(s, text);
  WriteText(s, "[");
  WriteText(s, name);
  WriteText(s, "]");
  SetColour(s, kWhite);
  LineEnd(s);
}
}  // namespace

void ShowDirectoryMessage(Screen& s, std::string_view path) { ShowProblem(s, " Could not locate directory ", path); }

void ShowBoardFileProblem(Screen& s, std::string_view name, platform::DosError error) {
  ShowProblem(s, error == platform::kFileNotFound || error == platform::kPathNotFound ? " Could not find " : " Could not read ", name);
}

void ShowConfigErrors(Screen& s, const std::vector<int>& missing) {
  int shown = 0;
  for (int number : missing) {
    GotoXY(s, 1, 4);
    SetColour(s, kLightBlue);
    WriteText(s, "\xFE ");
    SetColour(s, kYellow);
    // Each turn writes the heading again in row 4, so a second message turns ERROR into ERRORS.
    // Both forms are eight characters wide, so the new one covers the old and ends before column
    // 12.
    WriteText(s, shown == 0 ? "ERROR  \xAF" : "ERRORS \xAF");
    // The messages go down from row 4: for missing values 1 and 3, Path stands in row 4 and klor 2
    // in row 5.
    GotoXY(s, 12, 4 + shown);
    SetColour(s, kRed);
    WriteText(s, kConfigMessages[static_cast<size_t>(number)]);
    ++shown;
  }
}

void ShowConfigDone(Screen& s) { WriteText(s, "DONE"); }

void ShowBoard(Screen& s, const BoardInfo& board, uint64_t free_bytes) {
  StatusBullet(s, 4);
  WriteText(s, "Memory available [");
  WriteText(s, MemoryText(free_bytes));
  WriteText(s, "Kb]");

  StatusBullet(s, 5);
  std::string port = board.PortText;
  // Drops the fifth character, so "COM1:" would become "COM1". The length check also matters for a
  // text under four characters, where erase would throw.
  if (port.size() >= 5) port.erase(4, 1);
  WriteText(s, port);
  WriteText(s, " set at [");
  WriteText(s, board.BaudText);
  WriteText(s, "] baud rate ");
}

void ShowConferenceAccepted(Screen& s) { LineEnd(s); }

void ShowInvalidConference(Screen& s, std::string_view shown) {
  SetColour(s, kLightRed);
  WriteText(s, "\xAF INVALID CONFERENCE ");
  const bool quoted = shown.empty() || shown.find_first_of(" \t") != std::string_view::npos;
  if (quoted) WriteText(s, "'");
  WriteText(s, shown);
  if (quoted) WriteText(s, "'");
  SetColour(s, kWhite);
}

void ShowProcessing(Screen& s, int32_t high_conference) {
  char field[24];
  std::string high(DecimalText(high_conference, field));
  // Pads to three places, so 7 becomes "  7" while 1200 stays whole. Without the check, the
  // unsigned 3 - size would wrap round for longer numbers.
  if (high.size() < 3) high.insert(0, 3 - high.size(), ' ');
  StatusBullet(s, 6);
  WriteText(s, "Processing file[s] : ");
  WriteText(s, "\xAF Reading [" + high + "] conferences");
}

namespace {
// Row 7's text, from column 3; cleared to the right edge where asked (up to
// column 79, so that the cursor does not wrap).
void ShowRow7(Screen& s, const std::string& text, RowRest rest) {
  StatusBullet(s, 7);
  WriteText(s, text);
  // A text that ran on into the next row is not padded. With 80 columns and the cursor in column
  // 50, 30 blanks fill columns 50 to 79 and cover what a longer text left there.
  if (rest == RowRest::kCleared && s.row == 7 && s.column < kScreenColumns)
    WriteText(s, std::string(static_cast<size_t>(kScreenColumns - s.column), ' '));
}
}  // namespace

void ShowConferenceDone(Screen& s, uint64_t entries, std::string_view conference_text, RowRest rest) {
  const std::string ct(conference_text);
  if (entries > 0) {
    ShowRow7(s, "DONE - " + std::to_string(entries) + " Files Found for conference [" + ct + "]", rest);
  } else {
    ShowRow7(s, "DONE - NO Files found for conference [" + ct + "]", rest);
  }
}

void ShowBoardDone(Screen& s, uint64_t uploads, size_t conferences) {
  // An empty selection comes from ALL when the directory has no fitting file.
  if (conferences == 0) {
    ShowRow7(s, "DONE - NO Files found for any conference", RowRest::kCleared);
  } else {
    ShowRow7(s, "DONE - " + std::to_string(uploads) + " Files Found for " + std::to_string(conferences) + " conferences",
             RowRest::kCleared);
  }
}

void ShowComplete(Screen& s) {
  StatusBullet(s, 9);
  WriteText(s, "Process Complete");
  SetColour(s, kWhite);
  LineEnd(s);
  LineEnd(s);
}

std::string CauseLine(const Cause& cause) {
  if (cause.error == platform::kOk) return {};
  std::string line;
  for (const char c : cause.name) AppendGlyph(line, static_cast<uint8_t>(c));
  if (!line.empty()) line += ": ";
  line += cause.reason.empty() ? std::string(platform::Text(cause.error)) : cause.reason;
  line += " (error " + std::to_string(platform::Number(cause.error)) + ")";
  return line;
}

std::vector<platform::ReportLine> FailureReport(const Screen& s, const Cause& cause) {
  std::vector<platform::ReportLine> lines;
  for (int row = 1; row <= kScreenRows; ++row) {
    int last = kScreenColumns;
    while (last >= 1 && (CellAt(s, last, row).ch == ' ' || CellAt(s, last, row).ch == 0)) --last;
    if (last == 0) continue;
    platform::ReportLine line;
    for (int column = 1; column <= last; ++column) {
      const Cell& cell = CellAt(s, column, row);
      AppendGlyph(line.text, cell.ch);
      // The screen shows what went wrong in red.
      if (cell.colour == kRed || cell.colour == kLightRed) line.priority = 3;
    }
    lines.push_back(std::move(line));
  }
  if (cause.error != platform::kOk) lines.push_back({3, CauseLine(cause)});
  return lines;
}

// Rounds to the nearest Kb, a half going up: 1535 bytes give 1 and 1536 give 2. Testing the
// remainder avoids adding 512 first, which could overflow near the top of the range.
std::string MemoryText(uint64_t free_bytes) { return std::to_string(free_bytes / 1024 + (free_bytes % 1024 >= 512)); }
