// The records of the Windows layer, shared by its halves: the disk and the file.
#pragma once

#include <windows.h>

#include <array>
#include <string>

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

// The disk: the current drive and each drive's directory.
struct Disk {
  int drive = 2;  // A is 0
  std::array<win32::DriveDirectory, win32::kDrives + 1> dirs;
};

// An open file or a replacement.
struct File {
  HANDLE handle = INVALID_HANDLE_VALUE;
  std::wstring temp_path;   // replacement: its full name until committed
  std::wstring final_path;  // replacement: the full name it takes when committed
};

}  // namespace platform
