// The calls of platform.h that take a name, as each half makes them. The
// portable middle (seam.cc) answers a name that names nothing (the empty one,
// one holding a NUL byte, one with a part of blanks and dots only, one with a
// ".." after a part that is no directory) the same way on every platform
// before a half sees it: a half takes only names it can form as they stand.
#pragma once

#include <string_view>

#include "platform/platform.h"

namespace platform::half {

// platform::Open for a name of bytes.
DosError Open(Disk& disk, std::string_view name, Access access, FileHandle& file);
// platform::OpenInput for a name of bytes.
DosError OpenInput(Disk& disk, std::string_view name, FileHandle& file);
// platform::Look for a name of bytes.
Standing Look(Disk& disk, std::string_view name);
// platform::SameFile for two names of bytes.
bool SameFile(Disk& disk, std::string_view a, std::string_view b);
// platform::MayErase for a name of bytes.
bool MayErase(Disk& disk, std::string_view name);
// platform::Erase for a name of bytes.
DosError Erase(Disk& disk, std::string_view name);
// platform::ChangeDir for a name of bytes.
DosError ChangeDir(Disk& disk, std::string_view name);
// platform::JudgeReplacement for a name of bytes.
DosError JudgeReplacement(Disk& disk, std::string_view name);
// platform::CreateReplacement for a name of bytes.
DosError CreateReplacement(Disk& disk, std::string_view name, FileHandle& file, Permissions permissions);

}  // namespace platform::half
