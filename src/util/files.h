// Small file helpers that several stages share.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "util/ending.h"

// 0 when the work file of the list directory (FILES.<n>) is there to be read,
// 2 when it counts as absent, else the error number that ends the run (see
// platform::OpenInput).
int ProbeInput(platform::Disk& disk, std::string_view name);

// Erases an old list: a file that the read-only attribute does not keep
// (whether or not this user could open it), or a symbolic link that leads to
// nothing; nothing happens for any other name, nor for one that another run
// erased first. An erase the directory refuses ends the run with its error.
Outcome DeleteIfExists(platform::Disk& disk, std::string_view name);
