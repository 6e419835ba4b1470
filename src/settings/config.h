// The configuration file: nine values by line number, no keys.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "util/ending.h"

// Values are kept as they stand, cut at 70 characters.
inline constexpr size_t kSettingCapacity = 70;
// Except the two directories, kept whole: a cut path would name another
// directory, and the message about one that cannot be entered shows it all.
inline constexpr size_t kPathCapacity = std::string::npos;
// Lines 10 to 35 are read and change nothing; later lines are not read.
inline constexpr int kConfigLines = 35;
// The number of values, and so of the configuration errors.
inline constexpr int kConfigValues = 9;

struct Config {
  std::string Path;           // the list directory
  std::string Klor1;          // colour codes of the list file
  std::string Klor2;
  std::string Klor3;
  std::string Klor4;
  std::string Klor5;
  std::string BBSName;        // the board's name in the list's title line
  std::string NoUploadsText;  // the text of the empty-day box
  std::string PCBoardPath;    // the directory that holds PCBOARD.DAT
};

// What reading the configuration file found.
struct ConfigReading {
  bool found = false;        // the file was there and readable
  Config config;
  std::vector<int> missing;  // the numbers (1 to 9) of the empty values, in order
  Cause absent;              // why it was not found, when it was not
};

// Reads the configuration file named `name`. A missing file, or anything but
// a regular file, is `found` false; a regular file this user may not read,
// or a failed read, ends the run.
[[nodiscard]] Outcome ReadConfig(platform::Disk& disk, std::string_view name, ConfigReading& reading);

// Makes `Path` the current directory of the disk: its drive first when the
// second character is ":", then the directory unless the value is the drive
// alone. The error of the step that could not be done, kOk when both were.
platform::DosError EnterListDirectory(platform::Disk& disk, const std::string& path);
