// The list stages as a run finishes them, for tests of one stage.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "settings/config.h"
#include "util/ending.h"

// The list stage, then its sealed list put in place, as a run does after its
// sweep: what the stage wrote stands as UPLOADS.<n>.
Outcome WriteListInPlace(platform::Disk& disk, const Config& config, std::string_view conference_text,
                         uint64_t& entries);
// The same for the empty-day stage.
Outcome WriteEmptyDayInPlace(platform::Disk& disk, const Config& config, std::string_view conference_text);
// A replacement sealed and put in place at once, as a run of one list does.
platform::DosError SealAndPlace(platform::FileHandle& file);
