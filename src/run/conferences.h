// The second argument: the conferences a run makes lists for.
#pragma once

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

// What the argument names.
struct ConferenceSelection {
  bool accepted = false;         // every conference it names is one of the board's
  bool all = false;              // ALL: the conferences that have a FILES.<k>, found later
  std::vector<int32_t> numbers;  // the conferences, ascending, each once (not for ALL)
  std::string shown;             // for the message when refused
};

// One number as CheckConference takes it; or a comma-separated list of such
// numbers and ranges ("0,3,7", "3-5", "0-2,9"), each from 0 to the highest
// conference, a range's end not below its start; or ALL in any case. Anything
// else is refused, shown as given (one number keeps its own way of showing).
ConferenceSelection SelectConferences(std::string_view argument, const BoardInfo& board);

// For ALL: the conferences from 0 to the highest that have a FILES.<k> (a
// file, in any case of its name), ascending, from one listing of the list
// directory, whatever the highest.
[[nodiscard]] Outcome ListedConferences(platform::Disk& disk, int32_t high_conference, std::vector<int32_t>& numbers);
