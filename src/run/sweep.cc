#include "run/sweep.h"

#include <algorithm>

#include "list/conference_files.h"
#include "platform/dos_names.h"

namespace {
// What an old list's erase takes away: a file the attribute lets go, or a link to nothing.
bool Erasable(platform::Standing standing) {
  return standing == platform::Standing::kFile || standing == platform::Standing::kLinkToNothing;
}

// Passes over a list that another run in the same directory erased since it
// was looked at; any other failure of its erase ends the run.
Outcome Erased(platform::DosError err, std::string_view name) {
  if (err != platform::kOk && err != platform::kFileNotFound) return RuntimeError(err, site::kSweepErase, name);
  return std::nullopt;
}

// Erases an old list by the name the listing gave it, looked at already.
Outcome EraseList(platform::Disk& disk, std::string_view name) { return Erased(platform::EraseListed(disk, name), name); }
}  // namespace

Outcome DeleteIfExists(platform::Disk& disk, std::string_view name) {
  if (!Erasable(platform::Look(disk, name))) return std::nullopt;
  return Erased(platform::Erase(disk, name), name);
}

Outcome JudgeOldLists(platform::Disk& disk, int32_t high_conference, const ConferenceSelection& kept,
                      OldLists& kept_lists, std::vector<OldListFate>& fates, const std::vector<std::string>& spared) {
  kept_lists.clear();
  fates.clear();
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
  std::sort(kept_lists.begin(), kept_lists.end());
  std::sort(lists.begin(), lists.end());
  // Each list looked at once, the kept conferences' first, and the
  // directory's rules judged once for all of them.
  names.clear();
  for (const OldLists* of : {&kept_lists, &lists})
    for (const auto& list : *of) names.push_back(list.second);
  const std::vector<platform::ListedEntry> entries = platform::LookListed(disk, names);
  // Nothing goes unless everything may: an erase or a replacement that the
  // directory refuses (a sticky directory, another owner's list) ends the
  // run before the first erase.
  size_t at = 0;
  for (const auto& list : kept_lists) {
    const platform::ListedEntry& entry = entries[at++];
    const bool read_only = entry.standing == platform::Standing::kReadOnlyFile;
    if (read_only || (Erasable(entry.standing) && !entry.may_erase)) {
      fates.push_back({list.second, read_only ? Fate::kReadOnly : Fate::kRefused});
      return RuntimeError(platform::kAccessDenied, site::kListCreate, list.second,
                          read_only ? std::string_view("Read-only file") : std::string_view(entry.refusal));
    }
  }
  for (const auto& list : lists) {
    const platform::ListedEntry& entry = entries[at++];
    if (entry.standing == platform::Standing::kNothing) continue;  // another run erased it first
    if (!Erasable(entry.standing)) {
      fates.push_back(
          {list.second, entry.standing == platform::Standing::kReadOnlyFile ? Fate::kReadOnly : Fate::kNotAFile});
      continue;
    }
    if (!entry.may_erase) {
      fates.push_back({list.second, Fate::kRefused});
      return RuntimeError(platform::kAccessDenied, site::kSweepErase, list.second, entry.refusal);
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

Outcome WaitNewLists(NewLists& lists) {
  for (auto& [name, list] : lists)
    if (const platform::DosError err = platform::WaitSealed(list); err != platform::kOk)
      return RuntimeError(err, site::kListClose, name);
  return std::nullopt;
}

Outcome PlaceNewLists(NewLists& lists) {
  for (auto& [name, list] : lists)
    if (const platform::DosError err = platform::PlaceReplacement(list, platform::Entries::kLater); err != platform::kOk)
      return RuntimeError(err, site::kListClose, name);
  return std::nullopt;
}

Outcome FinishPlacing(platform::Disk& disk, const OldLists& old_lists) {
  // The new names are on the disk before any other spelling goes, so that a
  // power cut cannot leave a conference with neither.
  if (const platform::DosError err = platform::FlushDirectory(disk); err != platform::kOk)
    return RuntimeError(err, site::kListClose, {});  // the directory: named by the caller
  bool erased = false;
  // The old lists of the placed conferences, by number: each number once.
  for (size_t i = 0; i < old_lists.size(); ++i) {
    if (i > 0 && old_lists[i].first == old_lists[i - 1].first) continue;
    const auto conference = static_cast<int32_t>(old_lists[i].first);
    for (const std::string& other : OtherSpellings(disk, conference, old_lists, true)) {
      if (auto end = EraseList(disk, other)) return end;
      erased = true;
    }
  }
  // Once more, so that a power cut after the run cannot bring another
  // spelling back.
  if (erased)
    if (const platform::DosError err = platform::FlushDirectory(disk); err != platform::kOk)
      return RuntimeError(err, site::kListClose, {});
  return std::nullopt;
}
