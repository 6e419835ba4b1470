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

// 0 when the work file of the list directory (FILES.<n>) is there to be read,
// 2 when it counts as absent, else the error number that ends the run (see
// platform::OpenInput).
int ProbeInput(platform::Disk& disk, std::string_view name);

// Erases a file that FileExists accepts, or a symbolic link that leads to
// nothing; nothing happens for any other name, nor for one that another run
// erased first. A failure of the reopen, the close or the erase ends the run.
Outcome DeleteIfExists(platform::Disk& disk, std::string_view name);
