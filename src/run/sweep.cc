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
    return RuntimeError(err, site::kSweepErase);
  return std::nullopt;
}
}  // namespace

Outcome DeleteIfExists(platform::Disk& disk, std::string_view name) {
  if (!Erasable(platform::Look(disk, name))) return std::nullopt;
  return EraseList(disk, name);
}

Outcome JudgeOldLists(platform::Disk& disk, int32_t high_conference, const ConferenceSelection& kept,
                      OldLists& kept_lists, std::vector<OldListFate>& fates, const std::vector<std::string>& spared) {
  kept_lists.clear();
  fates.clear();
  if (high_conference < 0) return std::nullopt;
  std::vector<std::string> names;
  if (const platform::DosError err = platform::ListDirectory(disk, names); err != platform::kOk)
    return RuntimeError(err, site::kSweepList);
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
  std::sort(kept_lists.begin(), kept_lists.end());
  std::sort(lists.begin(), lists.end());
  // Nothing goes unless everything may: an erase or a replacement that the
  // directory refuses (a sticky directory, another owner's list) ends the
  // run before the first erase.
  for (const auto& list : kept_lists) {
    const platform::Standing standing = platform::Look(disk, list.second);
    const bool read_only = standing == platform::Standing::kReadOnlyFile;
    if (read_only || (Erasable(standing) && !platform::MayErase(disk, list.second))) {
      fates.push_back({list.second, read_only ? Fate::kReadOnly : Fate::kRefused});
      return RuntimeError(platform::kAccessDenied, site::kListCreate);
    }
  }
  for (const auto& list : lists) {
    const platform::Standing standing = platform::Look(disk, list.second);
    if (standing == platform::Standing::kNothing) continue;  // another run erased it first
    if (!Erasable(standing)) {
      fates.push_back({list.second, standing == platform::Standing::kReadOnlyFile ? Fate::kReadOnly : Fate::kNotAFile});
      continue;
    }
    if (!platform::MayErase(disk, list.second)) {
      fates.push_back({list.second, Fate::kRefused});
      return RuntimeError(platform::kAccessDenied, site::kSweepErase);
    }
    fates.push_back({list.second, Fate::kErase});
  }
  return std::nullopt;
}

Outcome SweepOldLists(platform::Disk& disk, int32_t high_conference, const ConferenceSelection& kept,
                      OldLists& kept_lists, const std::vector<std::string>& spared) {
  std::vector<OldListFate> fates;
  if (auto end = JudgeOldLists(disk, high_conference, kept, kept_lists, fates, spared)) return end;
  for (const OldListFate& list : fates)
    if (list.fate == Fate::kErase)
      if (auto end = EraseList(disk, list.name)) return end;
  return std::nullopt;
}

std::vector<std::string> OtherSpellings(platform::Disk& disk, int32_t conference, const OldLists& old_lists,
                                        bool placed) {
  const std::string name = ListName(ConferenceText(conference));
  const auto exact = [&](const auto& old) { return old.first == conference && old.second == name; };
  const bool standing = placed || std::any_of(old_lists.begin(), old_lists.end(), exact);
  std::vector<std::string> others;
  for (const auto& old : old_lists) {
    if (old.first != conference || old.second == name) continue;
    // Where the file system ignores case, the other spelling is the list of the name.
    if (standing && platform::SameFile(disk, old.second, name)) continue;
    if (Erasable(platform::Look(disk, old.second))) others.push_back(old.second);
  }
  return others;
}

Outcome PlaceNewList(platform::Disk& disk, int32_t conference, platform::FileHandle& list,
                     const OldLists& old_lists) {
  const std::string name = ListName(ConferenceText(conference));
  if (const platform::DosError err = platform::PlaceReplacement(list); err != platform::kOk)
    return RuntimeError(err, site::kListClose);
  const std::vector<std::string> others = OtherSpellings(disk, conference, old_lists, true);
  for (const std::string& other : others)
    if (auto end = EraseList(disk, other)) return end;
  // The placing flushed the directory before these erases: once more, so
  // that a power cut after the run cannot bring another spelling back.
  if (!others.empty())
    if (const platform::DosError err = platform::FlushDirectory(disk); err != platform::kOk)
      return RuntimeError(err, site::kListClose);
  return std::nullopt;
}
