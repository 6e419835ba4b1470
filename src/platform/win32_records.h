// The records of the Windows layer, shared by its halves: the disk, the
// file, and the directory and lock file of the replacement rule.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "platform/replacement.h"

namespace platform {

namespace win32 {

inline constexpr int kDrives = 26;
inline constexpr int kNoLetter = kDrives;  // the start directory was a network path

// The current directory of one drive.
struct DriveDirectory {
  std::wstring path;                   // full, "\\?\" form; empty until first used
  HANDLE held = INVALID_HANDLE_VALUE;  // the directory ChangeDir entered
};

}  // namespace win32

namespace replacement {

// A directory of replacements, by its full name.
struct Directory {
  std::wstring path;  // full, "\\?\" form, ending with "\"
};

// A lock file: open sharing no deletion, so that nobody erases it meanwhile,
// and erased by the system when its handle closes, however the process ends.
struct Lock {
  HANDLE handle = INVALID_HANDLE_VALUE;
};

}  // namespace replacement

// The disk: the current drive and each drive's directory.
struct Disk {
  int drive = 2;  // A is 0
  std::array<win32::DriveDirectory, win32::kDrives + 1> dirs;
  replacement::Places places;  // every directory replaced in, once each
};

// An open file or a replacement.
struct File {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring temp_path;    // replacement: its full name until committed
  std::wstring final_path;   // replacement: the full name it takes when committed
  replacement::Share share;  // replacement: its directory, whose lock it keeps held
};

}  // namespace platform
