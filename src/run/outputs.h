// The files a run writes besides the conference lists, as its options ask:
// the combined list of the whole board, the night as JSON, the board's
// nights as an Atom feed. Each is written whole under a temporary name as
// the lists are, sealed before anything is erased, and put in place with
// them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "list/upload_list.h"
#include "platform/platform.h"
#include "run/night.h"
#include "run/options.h"
#include "settings/config.h"
#include "util/ending.h"
#include "util/textio.h"

// The other files of a run being written.
struct RunOutputs {
  RunOptions options;
  RunTime time;
  TextWriter combined;
  bool combined_box = false;    // a conference's heading stands in the combined file's box
  TextWriter json;
  bool json_conference = false;  // a conference stands in the JSON document
  AtomNight atom;
  uint64_t uploads = 0;         // of the whole run
  SizeTotal total;              // of the whole run
  std::vector<std::pair<std::string, platform::FileHandle>> sealed;  // by name, for PlaceOutputs
};

// Creates the files the options name, at the run's time.
[[nodiscard]] Outcome StartOutputs(platform::Disk& disk, const Config& config, const RunOptions& options,
                                   RunOutputs& outputs);
// Adds a conference whose list counted `counted` to every file: nothing for
// a conference without uploads.
[[nodiscard]] Outcome AddConference(platform::Disk& disk, const Config& config, std::string_view conference_text,
                                    int32_t conference, const ListCount& counted, RunOutputs& outputs);
// Ends every file and seals it.
[[nodiscard]] Outcome SealOutputs(platform::Disk& disk, const Config& config, RunOutputs& outputs);
// Waits until the data of every sealed file is on the disk.
[[nodiscard]] Outcome WaitOutputs(RunOutputs& outputs);
// Puts every sealed file in place, the entries of their directories left for
// the disk's next platform::FlushDirectory.
[[nodiscard]] Outcome PlaceOutputs(RunOutputs& outputs);
// The names of the files in the list directory that no sweep may erase.
std::vector<std::string> SparedNames(const RunOptions& options);

namespace site {
inline constexpr uint32_t kOutputCreate = 0x0005'0014;
inline constexpr uint32_t kOutputWrite = 0x0005'0056;
inline constexpr uint32_t kOutputClose = 0x0005'0098;
inline constexpr uint32_t kFeedRead = 0x0005'00C4;
}  // namespace site
