// The board's system file PCBOARD.DAT, and the conference number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "settings/config.h"

// PCBOARD.DAT's lines that matter, and how far it is read.
inline constexpr int kPortLine = 52;
inline constexpr int kBaudLine = 53;
inline constexpr int kHighConferenceLine = 108;
inline constexpr int kBoardFileLines = 300;

struct BoardInfo {
  std::string PortText;        // the modem's port, shown on row 5 less its fifth character
  std::string BaudText;        // the port's speed, shown on row 5
  int32_t HighConference = 0;  // the highest conference number
  platform::DosError FileError = platform::kOk;  // kOk when the file was read, else why not
};

// The name of PCBOARD.DAT in `PCBoardPath`.
std::string BoardFileName(const Config& config);

// Reads PCBOARD.DAT from `PCBoardPath`. A missing or unreadable file reads as
// empty lines, so the highest conference is then 0.
BoardInfo ReadBoardFile(platform::Disk& disk, const Config& config);

// A number of PCBOARD.DAT or the command line: blanks in front, an optional
// sign, decimal digits or "$" and hexadecimal digits, nothing behind. Anything
// else, or a value beyond 32 bits, is 0.
int32_t ConvertNumber(std::string_view text);
