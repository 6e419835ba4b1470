#include "board.h"

#include <filesystem>

std::string Board::Lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

Board::Board(int high_conference) {
  std::filesystem::create_directories(lists);
  std::filesystem::create_directories(pcb);
  values = {lists,
            std::string(kKlor1),
            std::string(kKlor2),
            std::string(kKlor3),
            std::string(kKlor4),
            std::string(kKlor5),
            "Test Board",
            "@X0ENO UPLOADS TODAY",
            pcb};
  WriteConfig();
  WriteBoardFile(std::to_string(high_conference));
}

void Board::WriteConfig() const { WriteFile(config, Lines(values)); }

void Board::WriteBoardFile(std::string_view high, std::string_view port, std::string_view baud) const {
  std::vector<std::string> lines(300, "0");
  lines[51] = port;
  lines[52] = baud;
  lines[107] = high;
  WriteFile(pcb + "/PCBOARD.DAT", Lines(lines));
}
