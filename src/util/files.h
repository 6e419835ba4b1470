// Small file and screen helpers that several stages share.
#pragma once

#include <string_view>

#include "platform/platform.h"
#include "util/ending.h"
#include "util/screen.h"

// Writes a text centred on a row, in the current colour: column (80 - length)
// div 2. From 79 characters on that column is off the screen and the cursor
// does not move at all; the text starts wherever the cursor stands.
void WriteCentered(Screen& screen, std::string_view text, int row);

// True when the name is not empty and names a file that opens for reading and
// writing: a missing file, a directory and a read-only file give false.
bool FileExists(platform::Disk& disk, std::string_view name);

// True when the name names a regular file that opens for reading.
bool FileReadable(platform::Disk& disk, std::string_view name);

// Erases a file that FileExists accepts; nothing happens for any other name.
// A failure of the reopen, the close or the erase ends the run.
Outcome DeleteIfExists(platform::Disk& disk, std::string_view name);
