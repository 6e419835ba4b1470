// DOS names on Windows: CP437 bytes that become UTF-16 through code page 437
// and are made full paths here, from the disk's own current drive and the
// current directory of each drive, never the process's. Windows tells no case
// apart in names, so no look-up by case is needed.
#pragma once

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/win32_records.h"

namespace platform::win32 {

// CP437 bytes as UTF-16.
std::wstring Wide(std::string_view bytes);
// UTF-16 as CP437 bytes; a character that code page 437 lacks becomes "?".
std::string Cp437(const wchar_t* wide, size_t length);

enum class Leaf {
  kNone,     // the name ends at a directory: a root, or ".." back to one
  kPlain,    // a file's name
  kDevice,   // a reserved device name such as CON or COM1
  kInvalid,  // characters that no Windows name holds
};

// A DOS name made a full path.
struct Name {
  DosError error = kOk;    // or 3 when a directory on the way cannot be named at all
  int slot = 0;            // the drive whose directory the name starts from
  std::wstring path;       // full, "\\?\" form
  size_t leaf_at = 0;      // where the last part starts in path
  Leaf leaf = Leaf::kNone;
};

// "C:\x" and "\\server\share\x" in the "\\?\" form that takes names as they
// stand, at any length.
std::wstring Extended(const std::wstring& path);
// The current directory of a drive, ending with "\": the held directory by its
// path now, so that it stays the one entered even when it has been renamed.
std::wstring CurrentDirectory(Disk& disk, int slot);
// Forms the full path of a DOS name the way DOS does, part by part: "." stays,
// ".." goes up but never above the root, trailing dots and blanks of a part
// fall away as Win32 drops them.
Name FormName(Disk& disk, std::string_view name);

}  // namespace platform::win32
