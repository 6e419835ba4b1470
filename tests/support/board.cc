/*
 * Lays out a test board on disk, directories first because PCBOARD.DAT is written into one of
 * them.
 */
#include "board.h"

#include <filesystem>

#include "expected_list.h"

std::string Board::Lines(const std::vector<std::string>& lines) { return CrLfLines(lines); }

Board::Board(int high_conference) {
  std::filesystem::create_directories(lists);
  std::filesystem::create_directories(pcb);
  // Position decides the configuration line; a later change reaches the disk only through another
  // WriteConfig.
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

// Builds paths without checking them, so a board with no SIZE list still gets its name here.
std::vector<std::string> InputFiles(const Board& board, std::string_view conference) {
  const std::string n(conference);
  return {board.config, board.pcb + "/PCBOARD.DAT", board.List("FILES." + n), board.List("SIZE." + n)};
}
