/*
 * Runs a list stage into a local file handle and puts the result in place only if the stage
 * reported no ending. The first failure is what the caller gets.
 */
#include "stages.h"

#include "list/upload_list.h"

namespace {
Outcome Place(platform::FileHandle& list) {
  if (const platform::DosError err = platform::PlaceReplacement(list); err != platform::kOk)
    return RuntimeError(err, site::kListClose, "");
  return std::nullopt;
}
}  // namespace

Outcome WriteListInPlace(platform::Disk& disk, const Config& config, std::string_view conference_text,
                         uint64_t& entries) {
  platform::FileHandle list;
  ListCount counted;
  if (auto end = WriteConferenceList(disk, config, conference_text, UINT64_MAX, counted, list)) return end;
  // Set before the list is placed, so a failed placement still leaves the count; an ending from
  // the stage leaves the caller's value untouched.
  entries = counted.entries;
  return Place(list);
}

Outcome WriteEmptyDayInPlace(platform::Disk& disk, const Config& config, std::string_view conference_text) {
  platform::FileHandle list;
  if (auto end = WriteEmptyDayList(disk, config, conference_text, list)) return end;
  return Place(list);
}

platform::DosError SealAndPlace(platform::FileHandle& file) {
  if (const platform::DosError err = platform::SealReplacement(file); err != platform::kOk) return err;
  return platform::PlaceReplacement(file);
}
