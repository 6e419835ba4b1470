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

// Erases the old lists of the conferences from 0 to the highest but those
// `kept` selects (UPLOADS.0 ... in any case of their names), in ascending
// order, from one listing of the list directory; the kept conferences' old
// lists are left in `kept_lists`. A read-only list of a kept conference, or
// any list the directory would not let go, ends the run with 5 before
// anything is erased.
// Names in `spared` (the run's own other files) are never swept.
[[nodiscard]] Outcome SweepOldLists(platform::Disk& disk, int32_t high_conference, const ConferenceSelection& kept,
                                    OldLists& kept_lists, const std::vector<std::string>& spared = {});

// Puts a conference's sealed new list in place of the old list of exactly its
// name in one step, then erases the other spellings of that name among
// `old_lists`, so that a board that ignores case finds the new one, and puts
// the directory on the disk once more after them.
[[nodiscard]] Outcome PlaceNewList(platform::Disk& disk, int32_t conference, platform::FileHandle& list,
                                   const OldLists& old_lists);

