/*
 * Splits and compares DOS names byte by byte without touching a file system; the parts returned
 * are views, so the caller's name must outlive them.
 */
#include "platform/dos_names.h"

#include "screen/cp437.h"

namespace platform::dos {

int DriveIndex(char letter) {
  const char c = AsciiUpper(letter);
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

bool HoldsNul(std::string_view name) { return name.find('\0') != std::string_view::npos; }

bool FromRoot(std::string_view name) { return !name.empty() && IsSeparator(name[0]); }

std::vector<std::string_view> Parts(std::string_view name) {
  std::vector<std::string_view> parts;
  size_t i = 0;
  while (i < name.size()) {
    while (i < name.size() && IsSeparator(name[i])) ++i;
    size_t end = i;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    // A run of separators or a final one adds no empty part: "\a//b\" gives "a" and "b".
    if (end > i) parts.push_back(name.substr(i, end - i));
    i = end;
  }
  return parts;
}

// A drive's colon is no separator, so "C:X" comes back whole.
std::string_view Leaf(std::string_view name) {
  size_t at = name.size();
  while (at > 0 && !IsSeparator(name[at - 1])) --at;
  return name.substr(at);
}

bool StripsToNothing(std::string_view part) {
  // The empty part needs its own test, as the search below finds nothing in it either.
  if (part.empty() || part == "." || part == "..") return false;
  return part.find_first_not_of(". ") == std::string_view::npos;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  return true;
}

}  // namespace platform::dos
