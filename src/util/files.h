// Small file helpers that several stages share.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "util/ending.h"

// True when the name is not empty and names a file that opens for reading and
// writing: a missing file, a directory and a read-only file give false.
bool FileExists(platform::Disk& disk, std::string_view name);

// True when the name names a regular file that opens for reading.
bool FileReadable(platform::Disk& disk, std::string_view name);

// Erases a file that FileExists accepts; nothing happens for any other name.
// A failure of the reopen, the close or the erase ends the run.
Outcome DeleteIfExists(platform::Disk& disk, std::string_view name);
