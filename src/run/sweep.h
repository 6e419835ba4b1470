// The sweep of old lists and the new lists put in their place: the one home
// of the rules for what a run erases.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "run/conferences.h"
#include "util/ending.h"

// Erases an old list: a file that the read-only attribute does not keep
// (whether or not this user could open it), or a symbolic link that leads to
// nothing; nothing happens for any other name, nor for one that another run
// erased first. An erase the directory refuses ends the run with its error.
[[nodiscard]] Outcome DeleteIfExists(platform::Disk& disk, std::string_view name);

// Old lists of the list directory by conference number, ascending: each
// number with every spelling of its name that stands there.
using OldLists = std::vector<std::pair<int64_t, std::string>>;

// What the sweep does with an old list, and why it keeps one.
enum class Fate {
  kErase,     // it goes
  kReadOnly,  // the attribute keeps it
  kNotAFile,  // a directory, device or FIFO of that name stays
  kRefused,   // the directory would not let this user erase or replace it
};

// An old list and what the sweep does with it.
struct OldListFate {
  std::string name;
  Fate fate = Fate::kErase;
};

// Judges the old lists of the conferences from 0 to the highest but those
// `kept` selects (UPLOADS.0 ... in any case of their names) from one listing
// of the list directory, erasing nothing: `fates` in ascending order, the
// kept conferences' old lists in `kept_lists`. A read-only list of a kept
// conference, or any list the directory would not let go, ends the run with
// 5; its fate is then the last of `fates`.
// Names in `spared` (the run's own other files) are never swept.
[[nodiscard]] Outcome JudgeOldLists(platform::Disk& disk, int32_t high_conference, const ConferenceSelection& kept,
                                    OldLists& kept_lists, std::vector<OldListFate>& fates,
                                    const std::vector<std::string>& spared = {});

// JudgeOldLists, then erases every list judged to go, in ascending order:
// nothing is erased unless everything may be.
[[nodiscard]] Outcome SweepOldLists(platform::Disk& disk, int32_t high_conference, const ConferenceSelection& kept,
                                    OldLists& kept_lists, const std::vector<std::string>& spared = {});

// The other spellings of a conference's list among its `old_lists` that go
// once the new list stands under exactly its name, so that a board that
// ignores case finds the new one. Where the file system ignores case, the
// new list is the one spelling there. Before it is placed (`placed` false),
// a spelling that only a case-blind look-up ties to the name counts as going.
std::vector<std::string> OtherSpellings(platform::Disk& disk, int32_t conference, const OldLists& old_lists,
                                        bool placed);

// The sealed new lists, each with its name (UPLOADS.<n>), in the run's order.
using NewLists = std::vector<std::pair<std::string, platform::FileHandle>>;

// Waits until the data of every sealed new list is on the disk.
[[nodiscard]] Outcome WaitNewLists(NewLists& lists);

// Puts each sealed new list in place of the old list of exactly its name in
// one step, in order, the directory's entries left for FinishPlacing.
[[nodiscard]] Outcome PlaceNewLists(NewLists& lists);

// After every placing: puts the directories placed in on the disk, each
// once, then erases the other spellings of the placed conferences' names
// among their `old_lists` (SweepOldLists), so that a board that ignores case
// finds the new list, and puts the directory on the disk once more after them.
[[nodiscard]] Outcome FinishPlacing(platform::Disk& disk, const OldLists& old_lists);

