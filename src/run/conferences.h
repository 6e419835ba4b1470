// The second argument: the conferences a run makes lists for.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "settings/board.h"
#include "util/ending.h"

// The conference the command line asks for, and whether the board has it.
struct ConferenceCheck {
  int32_t number = 0;     // the conference, as its files are named
  bool accepted = false;  // a number from 0 to the highest conference
  std::string shown;      // for the message: the number in decimal, or the argument as given
};
// The argument must be a number in ConvertNumber's form within 32 bits, from 0
// to HighConference; anything else is refused.
ConferenceCheck CheckConference(std::string_view argument, const BoardInfo& board);

// A run of conferences from `first` to `last`, both of them included.
struct ConferenceRange {
  int32_t first = 0;  // the lowest of the run
  int32_t last = 0;   // the highest of the run, not below first
  bool operator==(const ConferenceRange&) const = default;  // the same run
};

// What the argument names: runs of conferences, never each number on its own,
// so that a range of any length takes the same memory.
struct ConferenceSelection {
  bool accepted = false;  // every conference it names is one of the board's
  bool all = false;       // ALL: the conferences that have a FILES.<k>, found later
  // Ascending; no two overlap or touch, so each conference is in one run once.
  std::vector<ConferenceRange> ranges;
  std::string shown;  // for the message when refused
};

// One number as CheckConference takes it; or a comma-separated list of such
// numbers and ranges ("0,3,7", "3-5", "0-2,9"), each from 0 to the highest
// conference, a range's end not below its start; or ALL in any case. Anything
// else is refused, shown as given (one number keeps its own way of showing).
ConferenceSelection SelectConferences(std::string_view argument, const BoardInfo& board);

// For ALL: the conferences from 0 to the highest that have a FILES.<k> (a
// file, in any case of its name), ascending, from one listing of the list
// directory, whatever the highest; left in `ranges`, adjacent ones joined.
[[nodiscard]] Outcome ListedConferences(platform::Disk& disk, int32_t high_conference,
                                        std::vector<ConferenceRange>& ranges);

// How many conferences the selection holds.
uint64_t ConferenceCount(const ConferenceSelection& selection);

// True when the selection holds `conference`.
bool Selected(const ConferenceSelection& selection, int64_t conference);

// Where a walk over a selection's conferences stands; a new one starts at the first.
struct ConferenceWalk {
  size_t range = 0;          // the run the walk is in
  int64_t next = INT64_MIN;  // the next conference to give, when it lies in that run
};

// Gives the selection's next conference in ascending order; false after the last.
bool NextConference(const ConferenceSelection& selection, ConferenceWalk& walk, int32_t& conference);
