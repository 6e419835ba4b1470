// DOS names, the same on every platform: a drive letter and ":", parts
// between "\" or "/", and letters that match in either ASCII case.
#pragma once

#include <string_view>
#include <vector>

namespace platform::dos {

// True for the two separators of a DOS name, "\" and "/".
constexpr bool IsSeparator(char c) { return c == '\\' || c == '/'; }
// True when the name starts with a drive: a byte and ":".
constexpr bool HasDrive(std::string_view name) { return name.size() >= 2 && name[1] == ':'; }
// The drive of a letter, A being 0, in either case; -1 for any other byte.
int DriveIndex(char letter);
// True when a NUL byte would cut the name short and so name another file.
bool HoldsNul(std::string_view name);
// True when the name starts from the root: with a separator.
bool FromRoot(std::string_view name);
// The parts between separators, in order; a doubled separator makes no part.
std::vector<std::string_view> Parts(std::string_view name);
// The last part as formed: all after the last separator (empty after a final one).
std::string_view Leaf(std::string_view name);
// True for a part of blanks and dots only, "." and ".." aside: Win32 strips
// such a part to nothing, so it would name the directory before it.
bool StripsToNothing(std::string_view part);
// True when both are equal but for the case of ASCII letters.
bool SameIgnoringCase(std::string_view a, std::string_view b);

}  // namespace platform::dos
