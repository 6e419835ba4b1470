/*
 * Tries the list of uploads first and falls back to the empty-day list when the input is missing
 * or yields no entry.
 */
#include "list/conference_list.h"

#include <string>

#include "list/emptyday.h"
#include "list/layout.h"
#include "util/textio.h"

Outcome WriteConferenceList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                            uint64_t& entries, platform::FileHandle& list) {
  entries = 0;
  TextReader files;
  const platform::DosError err = platform::OpenInput(disk, "FILES." + std::string(conference_text), files.file);
  if (err != platform::kOk && err != platform::kFileNotFound) return RuntimeError(err, site::kFilesOpen);
  if (err == platform::kOk) {
    if (auto end = WriteUploadList(disk, config, conference_text, files, entries, list)) return end;
    // With no entry, WriteUploadList has returned before creating a file, so `list` is still unset
    // for the empty day.
    if (entries > 0) return std::nullopt;
  }
  return WriteEmptyDayList(disk, config, conference_text, list);
}
