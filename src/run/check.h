// The dry run's lines: what a night would write, erase and keep, one line
// each, for a sysop to read and a script to grep. The run's own stages make
// every decision; these only say them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "list/sizes.h"
#include "platform/platform.h"
#include "run/conferences.h"
#include "run/sweep.h"
#include "util/ending.h"

// "write UPLOADS.3 12 files 3.909.810 bytes": a file the run would write,
// with the uploads it would count and their total.
std::string CheckWriteLine(std::string_view name, uint64_t files, const SizeTotal& total);

// "erase UPLOADS.7", "keep UPLOADS.5 read-only", "keep UPLOADS.6 not a file";
// where the list ends the run (`fails`), "fail UPLOADS.5 read-only" or
// "fail UPLOADS.5 refused by the directory".
std::string CheckFateLine(const OldListFate& list, bool fails);

// Why the list `name` could not be replaced, judged by what stands there:
// the attribute, something other than a file, or else the directory.
Fate ReplacementRefusal(platform::Disk& disk, std::string_view name);

// The sweep and the placing as the run would make them, judged and said
// (JudgeOldLists, OtherSpellings), nothing erased: the lines of the old lists
// in the run's order, and the run's end where it would fail there. A run
// that fails there erases nothing: then only what it keeps and what stops it
// is said.
[[nodiscard]] Outcome SayOldLists(platform::Disk& disk, int32_t high_conference, const ConferenceSelection& kept,
                                  const std::vector<std::string>& spared);
