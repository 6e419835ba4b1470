// The configuration file: nine values by line number, no keys.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "util/ending.h"
#include "util/screen.h"

// Values are kept as they stand, cut at 70 characters.
inline constexpr size_t kSettingCapacity = 70;
// Lines 10 to 35 are read and change nothing; later lines are not read.
inline constexpr int kConfigLines = 35;

struct Config {
  std::string Path;           // the list directory; becomes the current directory
  std::string Klor1;          // colour codes of the list file
  std::string Klor2;
  std::string Klor3;
  std::string Klor4;
  std::string Klor5;
  std::string BBSName;        // the board's name in the list's title line
  std::string NoUploadsText;  // the text of the empty-day box
  std::string PCBoardPath;    // the directory that holds PCBOARD.DAT
};

// Reads the configuration file named `name` into `config` and makes `Path`
// the current directory. Anything wrong is shown on the screen and ends the
// run with exit code 1 (or the error number of a failed read).
Outcome ReadConfig(Screen& screen, platform::Disk& disk, std::string_view name, Config& config, int& error_count);

// Shows configuration error `number` (1 to 9) below the header on row 4.
void ShowConfigError(Screen& screen, int number, int& error_count);

// The name of a work file of the list directory, such as "FILES.3". An
// absolute `Path` is put in front; a relative one is the current directory
// already and is not applied twice.
std::string ListFileName(const Config& config, std::string_view name);
