#include "settings/board.h"

#include "util/number.h"
#include "util/textio.h"

std::string BoardFileName(const Config& config) { return config.PCBoardPath + "\\PCBOARD.DAT"; }

BoardInfo ReadBoardFile(platform::Disk& disk, const Config& config) {
  BoardInfo board;
  std::string high_line;
  TextReader reader;
  board.FileError = OpenReader(disk, BoardFileName(config), reader);
  if (board.FileError == platform::kOk) {
    for (int number = 1; number <= kBoardFileLines; ++number) {
      // Only three lines are kept; the rest are passed over without a copy,
      // which is most of what a short night's run does.
      std::string* kept = nullptr;
      if (number == kPortLine) kept = &board.PortText;
      if (number == kBaudLine) kept = &board.BaudText;
      if (number == kHighConferenceLine) kept = &high_line;
      if (kept != nullptr) {
        ReadLine(reader, *kept, kSettingCapacity);
      } else {
        SkipLine(reader);
      }
      board.FileError = ReadError(reader);
      if (board.FileError != platform::kOk) {
        if (kept != nullptr) kept->clear();  // the line a failure cut short counts as not read
        break;
      }
      if (AtEnd(reader)) break;
    }
    (void)CloseReader(reader);  // an input: its close changes nothing
  }
  board.HighConference = ConvertNumber(high_line);
  return board;
}

int32_t ConvertNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return static_cast<int32_t>(ParseNumber(text.substr(i), INT32_MIN, INT32_MAX).value_or(0));
}
