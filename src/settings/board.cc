#include "settings/board.h"

#include "util/number.h"
#include "util/textio.h"

namespace {

// Lines 52, 53 and 108; any line the file does not have stays empty.
void ReadBoardLines(platform::Disk& disk, const Config& config, BoardInfo& board, std::string& high_line) {
  TextReader reader;
  if (OpenReader(disk, config.PCBoardPath + "\\PCBOARD.DAT", reader) != platform::kOk) return;
  std::string line;
  for (int number = 1; number <= kBoardFileLines; ++number) {
    ReadLine(reader, line, kSettingCapacity);
    if (reader.error != 0) break;  // the line a failure cut short counts as not read
    if (number == kPortLine) board.PortText = line;
    if (number == kBaudLine) board.BaudText = line;
    if (number == kHighConferenceLine) high_line = line;
    if (AtEnd(reader)) break;
  }
  platform::Close(reader.file);
}

void StatusBullet(Screen& s, int row) {
  GotoXY(s, 1, row);
  SetColour(s, kLightBlue);
  Write(s, "\xFE ");
  SetColour(s, kWhite);
}

}  // namespace

int32_t ConvertNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return static_cast<int32_t>(ParseNumber(text.substr(i), INT32_MIN, INT32_MAX).value_or(0));
}

std::string MemoryText(uint64_t free_bytes) { return std::to_string(free_bytes / 1024 + (free_bytes % 1024 >= 512)); }

Outcome ReadBoardFile(Screen& s, platform::Disk& disk, const Config& config, std::string_view argument,
                      BoardInfo& board, int32_t& conference) {
  std::string high_line;
  ReadBoardLines(disk, config, board, high_line);
  board.HighConference = ConvertNumber(high_line);

  StatusBullet(s, 4);
  Write(s, "Memory available [");
  Write(s, MemoryText(platform::FreeMemory()));
  Write(s, "Kb]");

  StatusBullet(s, 5);
  std::string port = board.PortText;
  if (port.size() >= 5) port.erase(4, 1);
  Write(s, port);
  Write(s, " set at [");
  Write(s, board.BaudText);
  Write(s, "] baud rate ");

  conference = ConvertNumber(argument);
  if (conference <= board.HighConference) {
    LineEnd(s);
    return std::nullopt;
  }
  char digits[24];
  SetColour(s, kLightRed);
  Write(s, "\xAF INVALID CONFERENCE ");
  Write(s, DecimalText(conference, digits));
  SetColour(s, kWhite);
  return ExitWith(2);
}
