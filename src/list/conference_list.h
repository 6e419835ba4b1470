// One conference's new list: the list of its uploads, or the empty day.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/platform.h"
#include "settings/config.h"
#include "util/ending.h"

// Opens FILES.<n> once and writes the new UPLOADS.<n> from it, sealed as
// `list` for the run to put in place: the list of its uploads, or the
// empty-day list when no FILES.<n> stands there (see platform::OpenInput) or
// it holds no upload. `entries` is the number of uploads listed. A FILES.<n>
// this user may not read ends the run, as does any failed step of the lists.
[[nodiscard]] Outcome WriteConferenceList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                                          uint64_t& entries, platform::FileHandle& list);
