// The options of a night's run, before its two arguments: the files written
// besides the conference lists, the cap of a flooded day, and the dry run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/night.h"

// What the options ask for; a run without options writes the lists alone.
struct RunOptions {
  std::string combined;          // --combined FILE: one display file of the whole run
  std::optional<uint64_t> most;  // --max N: names shown at most per list and per conference of the combined file
  std::string json;              // --json FILE: the night as a JSON document
  std::string atom;              // --atom FILE: the board's nights as an Atom feed
  size_t atom_keep = 30;         // --atom-keep N: the nights the feed keeps
  std::string link;              // --link URL: the feed's and its entries' link
  std::optional<RunTime> at;     // --at TIME: when the run counts as made, RFC 3339; else the clock
  bool check = false;            // --check: a dry run that says what the run would do, and does none of it
};

// The command line split into its options and its arguments.
struct CommandLine {
  RunOptions options;
  std::vector<std::string> arguments;  // the words after the options
  std::string error;                   // the option that is wrong, as given; empty when all are good
};

// Reads the options from the front of the words: "--name VALUE" or
// "--name=VALUE", or the flag "--check" alone, up to the first word that is
// no option or "--". A name that is no option, a missing value, a value given
// to the flag, a number that is no whole number of at least 1, or a time
// that is no RFC 3339 time is an error.
CommandLine ParseCommandLine(const std::vector<std::string>& words);

// An RFC 3339 time, "2026-12-30T04:05:06+01:00" or with "Z"; empty for any
// other text.
std::optional<RunTime> ParseRfc3339(std::string_view text);

// The local clock now, with its offset from UTC.
RunTime LocalTimeNow();
