#include "run/sweep.h"

#include <algorithm>

#include "list/conference_files.h"
#include "platform/dos_names.h"

namespace {
// What an old list's erase takes away: a file the attribute lets go, or a link to nothing.
bool Erasable(platform::Standing standing) {
  return standing == platform::Standing::kFile || standing == platform::Standing::kLinkToNothing;
}


// Erases a list looked at already; another run in the same directory may
// have erased it since: a list found gone is passed over.
Outcome EraseList(platform::Disk& disk, std::string_view name) {
  if (const platform::DosError err = platform::Erase(disk, name); err != platform::kOk && err != platform::kFileNotFound)
    return RuntimeError(err, site::kSweepErase, name);
  return std::nullopt;
}
}  // namespace

Outcome DeleteIfExists(platform::Disk& disk, std::string_view name) {
  if (!Erasable(platform::Look(disk, name))) return std::nullopt;
  return EraseList(disk, name);
}

Outcome SweepOldLists(platform::Disk& disk, int32_t high_conference, const ConferenceSelection& kept,
                      OldLists& kept_lists, const std::vector<std::string>& spared) {
  kept_lists.clear();
  if (high_conference < 0) return std::nullopt;
  std::vector<std::string> names;
  if (const platform::DosError err = platform::ListDirectory(disk, names); err != platform::kOk)
    return RuntimeError(err, site::kSweepList, {});  // the directory: named by the caller
  // Every entry whose name is a swept name in any case: a board under a DOS
  // emulator may have left Uploads.4 beside uploads.4. In ascending order.
  OldLists lists;
  for (std::string& name : names) {
    int64_t number = 0;
    if (!NumberedName(name, kListStem, number) || number > high_conference) continue;
    // A file of the run's own options is no old list, whatever its name.
    if (std::any_of(spared.begin(), spared.end(),
                    [&name](const std::string& own) { return platform::dos::SameIgnoringCase(own, name); }))
      continue;
    const bool keep = Selected(kept, number);
    (keep ? kept_lists : lists).emplace_back(number, std::move(name));
  }
  // Nothing goes unless everything may: an erase or a replacement that the
  // directory refuses (a sticky directory, another owner's list) ends the
  // run before the first erase.
  for (const auto& list : kept_lists) {
    const platform::Standing standing = platform::Look(disk, list.second);
    if (standing == platform::Standing::kReadOnlyFile)
      return RuntimeError(platform::kAccessDenied, site::kListCreate, list.second, "Read-only file");
    if (Erasable(standing) && !platform::MayErase(disk, list.second))
      return RuntimeError(platform::kAccessDenied, site::kListCreate, list.second);
  }
  std::sort(lists.begin(), lists.end());
  std::vector<std::string_view> erased;  // each looked at once, in ascending order
  for (const auto& list : lists) {
    if (!Erasable(platform::Look(disk, list.second))) continue;
    if (!platform::MayErase(disk, list.second))
      return RuntimeError(platform::kAccessDenied, site::kSweepErase, list.second);
    erased.push_back(list.second);
  }
  std::sort(kept_lists.begin(), kept_lists.end());
  for (const std::string_view name : erased)
    if (auto end = EraseList(disk, name)) return end;
  return std::nullopt;
}

Outcome PlaceNewList(platform::Disk& disk, int32_t conference, platform::FileHandle& list,
                     const OldLists& old_lists) {
  const std::string name = ListName(ConferenceText(conference));
  if (const platform::DosError err = platform::PlaceReplacement(list); err != platform::kOk)
    return RuntimeError(err, site::kListClose, name);
  bool erased = false;
  for (const auto& old : old_lists) {
    // Where the file system ignores case, the other spelling is the new list.
    if (old.first != conference || old.second == name || platform::SameFile(disk, old.second, name)) continue;
    if (auto end = DeleteIfExists(disk, old.second)) return end;
    erased = true;
  }
  // The placing flushed the directory before these erases: once more, so
  // that a power cut after the run cannot bring another spelling back.
  if (erased)
    if (const platform::DosError err = platform::FlushDirectory(disk); err != platform::kOk)
      return RuntimeError(err, site::kListClose, {});  // the directory: named by the caller
  return std::nullopt;
}
