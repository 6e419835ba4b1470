// A board on disk for one test: the configuration file, PCBOARD.DAT and the
// list directory, in a temporary directory that goes when the test ends.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "test_support.h"

// The usual colour codes, four characters each.
inline constexpr std::string_view kKlor1 = "@X0B";
inline constexpr std::string_view kKlor2 = "@X09";
inline constexpr std::string_view kKlor3 = "@X0F";
inline constexpr std::string_view kKlor4 = "@X01";
inline constexpr std::string_view kKlor5 = "@X0E";

struct Board {
  TempDir root;
  // root/board.cnf, root/lists, root/pcb
  std::string config = root / "board.cnf";
  std::string lists = root / "lists";
  std::string pcb = root / "pcb";

  // Creates the directories, a configuration of the nine usual values with
  // absolute paths, and a PCBOARD.DAT with the given highest conference.
  explicit Board(int high_conference = 12);

  // The nine configuration lines as they stand now (Path, Klor1..5, BBSName,
  // NoUploadsText, PCBoardPath); change one and call WriteConfig.
  std::vector<std::string> values;
  void WriteConfig() const;

  // PCBOARD.DAT with lines 52, 53 and 108 set, the rest "0".
  void WriteBoardFile(std::string_view high, std::string_view port = "COM1:", std::string_view baud = "38400") const;

  // Lines joined with CR LF, each ended by one.
  static std::string Lines(const std::vector<std::string>& lines);
  // A file of the list directory.
  std::string List(std::string_view name) const { return lists + "/" + std::string(name); }
};

// The input files of a run for one conference: the configuration file,
// PCBOARD.DAT, FILES.<n> and SIZE.<n>.
std::vector<std::string> InputFiles(const Board& board, std::string_view conference);
