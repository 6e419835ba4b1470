// The empty-day list: no FILES.<n>, so UPLOADS.<n> holds the title and a small
// box with the configured no-uploads text.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "settings/config.h"
#include "util/ending.h"

// A text less its colour codes: every "@" takes itself and the next three
// characters out. The scan never looks again at a position it has passed.
std::string StripCodes(std::string_view text);

// Writes the new UPLOADS.<n> for a day without uploads, as a sealed
// replacement for the run to put in place.
[[nodiscard]] Outcome WriteEmptyDayList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                          platform::FileHandle& list);
