#include "settings/config.h"

#include <array>

#include "util/files.h"
#include "util/textio.h"
#include "util/title.h"

namespace {

constexpr std::array<std::string_view, 10> kMessages = {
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

void ShowNoConfigScreen(Screen& s) {
  ClearScreen(s);
  SetColour(s, kWhite);
  WriteCentered(s, kTitleText, 1);
  LineEnd(s);
  SetColour(s, kLightBlue);
  Write(s, "\xFE");
  SetColour(s, kLightRed);
  Write(s, " NO CONFIG FILE FOUND ");
  SetColour(s, kWhite);
  LineEnd(s);
}

void ShowDirectoryMessage(Screen& s, std::string_view path) {
  LineEnd(s);
  SetColour(s, kLightBlue);
  Write(s, "\xFE");
  SetColour(s, kLightRed);
  Write(s, " Could not locate directory [");
  Write(s, path);
  Write(s, "]");
  SetColour(s, kWhite);
  LineEnd(s);
}

// A drive first when the second character is ":", then the directory unless
// the value is the drive alone.
bool EnterDirectory(platform::Disk& disk, const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') {
    if (platform::SelectDrive(disk, path[0]) != platform::kOk) return false;
    if (path.size() == 2) return true;
  }
  return platform::ChangeDir(disk, path) == platform::kOk;
}

}  // namespace

void ShowConfigError(Screen& s, int number, int& error_count) {
  GotoXY(s, 1, 4);
  SetColour(s, kLightBlue);
  Write(s, "\xFE ");
  SetColour(s, kYellow);
  Write(s, error_count == 0 ? "ERROR  \xAF" : "ERRORS \xAF");
  GotoXY(s, 12, 4 + error_count);
  SetColour(s, kRed);
  Write(s, kMessages[static_cast<size_t>(number)]);
  ++error_count;
}

Outcome ReadConfig(Screen& s, platform::Disk& disk, std::string_view name, Config& config, int& error_count) {
  std::array<std::string, kConfigLines + 1> slots;  // slot n holds line n
  if (!FileReadable(disk, name)) {
    ShowNoConfigScreen(s);
    return ExitWith(1);
  }
  TextReader reader;
  if (const int err = OpenReader(disk, name, reader); err != platform::kOk) return RuntimeError(err, site::kConfigOpen);
  for (int line = 1; line <= kConfigLines; ++line) {
    ReadLine(reader, slots[static_cast<size_t>(line)], kSettingCapacity);
    const bool end = AtEnd(reader);
    if (reader.error != 0) return RuntimeError(reader.error, site::kConfigRead);
    if (end) break;
  }
  if (const int err = platform::Close(reader.file); err != platform::kOk) return RuntimeError(err, site::kConfigClose);

  config.Path = slots[1];
  config.Klor1 = slots[2];
  config.Klor2 = slots[3];
  config.Klor3 = slots[4];
  config.Klor4 = slots[5];
  config.Klor5 = slots[6];
  config.BBSName = slots[7];
  config.NoUploadsText = slots[8];
  config.PCBoardPath = slots[9];

  if (config.Path.empty()) {
    ShowConfigError(s, 1, error_count);
  } else if (!EnterDirectory(disk, config.Path)) {
    ShowDirectoryMessage(s, config.Path);
    return ExitWith(1);
  }
  const std::array<const std::string*, 8> values = {&config.Klor1, &config.Klor2, &config.Klor3,
                                                    &config.Klor4, &config.Klor5, &config.BBSName,
                                                    &config.NoUploadsText, &config.PCBoardPath};
  for (size_t i = 0; i < values.size(); ++i)
    if (values[i]->empty()) ShowConfigError(s, static_cast<int>(i) + 2, error_count);
  if (error_count > 0) return ExitWith(1);
  return std::nullopt;
}

std::string ListFileName(const Config& config, std::string_view name) {
  const std::string& path = config.Path;
  const bool absolute = (!path.empty() && (path[0] == '\\' || path[0] == '/')) || (path.size() >= 2 && path[1] == ':');
  if (!absolute) return std::string(name);
  std::string full = path;
  full += '\\';
  full += name;
  return full;
}
