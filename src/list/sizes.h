// The size total: SIZE.<n> summed, grouped by thousands for the total line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

// The sum of the first word of every line of the named file. A word that is
// no number adds 0; a missing or unreadable file sums to 0. Never wraps.
int64_t ReadSizeTotal(platform::Disk& disk, std::string_view name);

// The decimal digits in groups of three, joined by "."; the sign in front.
std::string FormatThousands(int64_t value);

// FormatThousands right-aligned in 10 columns; a longer text stands whole.
std::string SizeText(int64_t total);
