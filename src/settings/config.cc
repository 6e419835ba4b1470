/*
 * Reads the settings by line position and makes the list directory current. ReadConfig gathers
 * lines into slots and fills the config only after the file has closed, so a failed read or close
 * returns an Ending with the settings still empty. A missing file gives no Ending: the caller must
 * look at `found`.
 */
#include "settings/config.h"

#include <array>

#include "platform/dos_names.h"
#include "util/textio.h"

Outcome ReadConfig(platform::Disk& disk, std::string_view name, ConfigReading& reading) {
  reading = ConfigReading{};
  TextReader reader;
  if (const platform::DosError err = OpenReader(disk, name, reader); err != platform::kOk) {
    reading.absent = Failed(err, name);
    // The file is there and this user may not read it: saying that there is
    // none would send the sysop looking in the wrong place.
    const platform::Standing standing = platform::Look(disk, name);
    if (err == platform::kAccessDenied &&
        (standing == platform::Standing::kFile || standing == platform::Standing::kReadOnlyFile))
      return RuntimeError(err, site::kConfigOpen, name);
    return std::nullopt;
  }
  reading.found = true;
  std::array<std::string, kConfigLines + 1> slots;  // slot n holds line n
  for (int line = 1; line <= kConfigLines; ++line) {
    const bool path = line == 1 || line == kConfigValues;
    ReadLine(reader, slots[static_cast<size_t>(line)], path ? kPathCapacity : kSettingCapacity);
    // AtEnd may read the next block, and a failure there looks like the end of the file. ReadError
    // is asked before the break, or a half-read file would pass for a short one.
    const bool end = AtEnd(reader);
    if (ReadError(reader) != platform::kOk) return ReadFailure(reader, site::kConfigRead);
    if (end) break;
  }
  if (const platform::DosError err = CloseReader(reader); err != platform::kOk) return RuntimeError(err, site::kConfigClose, name);

  Config& c = reading.config;
  const std::array<std::string*, kConfigValues> values = {&c.Path,  &c.Klor1,   &c.Klor2,         &c.Klor3,      &c.Klor4,
                                                          &c.Klor5, &c.BBSName, &c.NoUploadsText, &c.PCBoardPath};
  for (size_t i = 0; i < values.size(); ++i) {
    *values[i] = std::move(slots[i + 1]);
    // A file of four lines leaves slots 5 to 9 empty, so 5 to 9 are listed.
    if (values[i]->empty()) reading.missing.push_back(static_cast<int>(i) + 1);
  }
  return std::nullopt;
}

platform::DosError EnterListDirectory(platform::Disk& disk, const std::string& path) {
  if (platform::dos::HasDrive(path)) {
    if (const platform::DosError err = platform::SelectDrive(disk, path[0]); err != platform::kOk) return err;
    // "C:" stops here; "C:\LISTS" goes on to ChangeDir whole.
    if (path.size() == 2) return platform::kOk;
  }
  return platform::ChangeDir(disk, path);
}
