/*
 * Builds temporary names that carry their writer's process id, and reads that id back so a
 * leftover of a dead run can be told from a file still being written. Name accepts any leaf, but
 * Writer recognises only an UPLOADS leaf with a number. Writer returns 0 for every name it
 * refuses, and IsLeftover relies on that.
 */
#include "platform/temporary.h"

#include "platform/dos_names.h"

namespace platform::temporary {

namespace {

constexpr std::string_view kStem = ".UPLOADS.";
constexpr std::string_view kEnding = ".tmp";
constexpr size_t kRandomDigits = 16;
constexpr size_t kPidDigits = 10;  // 2^32 - 1, the largest process id of any system here

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Takes a run of 1 to `most` bytes that `is` accepts from the front of `text`.
bool TakeRun(std::string_view& text, size_t most, bool (*is)(char), std::string_view& run) {
  size_t n = 0;
  while (n < text.size() && is(text[n])) ++n;
  // A run that is too long is refused, not cut, and the text stays untouched.
  if (n == 0 || n > most) return false;
  run = text.substr(0, n);
  text.remove_prefix(n);
  return true;
}

bool TakeByte(std::string_view& text, char c) {
  if (text.empty() || text[0] != c) return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

std::string Name(std::string_view leaf, uint64_t pid, uint64_t random) {
  std::string hex(kRandomDigits, '0');
  // Fills from the right, keeping leading zeros: 0x1F ends in "001f", always 16 digits.
  for (size_t i = kRandomDigits; i-- > 0; random >>= 4) hex[i] = "0123456789abcdef"[random & 0xF];
  return "." + std::string(leaf) + "." + std::to_string(pid) + "-" + hex + std::string(kEnding);
}

uint64_t Writer(std::string_view name) {
  if (name.size() < kStem.size() || !dos::SameIgnoringCase(name.substr(0, kStem.size()), kStem)) return 0;
  if (name.size() < kEnding.size() || name.substr(name.size() - kEnding.size()) != kEnding) return 0;
  name.remove_prefix(kStem.size());
  name.remove_suffix(kEnding.size());
  std::string_view conference, pid, random;
  // Each step consumes its piece, so anything left over at the end refuses the name.
  if (!TakeRun(name, kPidDigits, IsDigit, conference) || !TakeByte(name, '.') ||
      !TakeRun(name, kPidDigits, IsDigit, pid) || !TakeByte(name, '-') ||
      !TakeRun(name, kRandomDigits, IsHexDigit, random) || !name.empty())
    return 0;
  // Ten digits cannot overflow 64 bits; 4294967296 is read correctly, then refused.
  uint64_t number = 0;
  for (char c : pid) number = number * 10 + static_cast<uint64_t>(c - '0');
  return number <= 0xFFFFFFFFu ? number : 0;
}

bool IsLeftover(std::string_view name, uint64_t self, bool (*gone)(uint64_t pid)) {
  const uint64_t writer = Writer(name);
  // The system is asked only about another run's id, never 0 or our own.
  return writer != 0 && writer != self && gone(writer);
}

}  // namespace platform::temporary
