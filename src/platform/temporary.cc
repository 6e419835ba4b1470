/*
 * Writes and reads the names that tie a temporary to its writer's lock file. Identity gives the
 * text that Name and LockName embed, and Read finds it again by consuming a view of the name: the
 * ending from the back, then the other parts from the front. Nothing is allocated while reading,
 * so the identity in a Reading points into the caller's `name` and lives no longer than it.
 */
#include "platform/temporary.h"

#include "platform/dos_names.h"
#include "screen/cp437.h"

namespace platform::temporary {

namespace {

constexpr std::string_view kStem = ".UPLOADS.";
constexpr std::string_view kEnding = ".tmp";
constexpr std::string_view kLockEnding = ".lock";
constexpr size_t kRandomDigits = 16;
constexpr size_t kPidDigits = 10;  // 2^32 - 1, the largest process id of any system here

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return HexValue(c) >= 0; }

std::string Hex(uint64_t bits) {
  std::string hex(kRandomDigits, '0');
  // Filled from the last digit back, so leading zeros stay: 0x2F gives fourteen zeros and "2f".
  // The bit 0x20 lowers a letter and is already set in a digit.
  for (size_t i = kRandomDigits; i-- > 0; bits >>= 4) hex[i] = static_cast<char>(HexDigitOf(static_cast<int>(bits & 0xF)) | 0x20);  // in lower case
  return hex;
}

// Takes a run of 1 to `most` bytes that `is` accepts from the front of `text`.
bool TakeRun(std::string_view& text, size_t most, bool (*is)(char), std::string_view& run) {
  size_t n = 0;
  while (n < text.size() && is(text[n])) ++n;
  // The run is counted to its end before the limit is tested, so 17 digits are refused instead of
  // being read as 16 with one left over.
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

// Takes `part` from the front of `text`, in any ASCII case or exactly.
bool TakePart(std::string_view& text, std::string_view part, bool any_case) {
  if (text.size() < part.size()) return false;
  const std::string_view front = text.substr(0, part.size());
  if (any_case ? !dos::SameIgnoringCase(front, part) : front != part) return false;
  text.remove_prefix(part.size());
  return true;
}

bool TakeEnding(std::string_view& text, std::string_view ending) {
  // The size test comes first, since the subtraction would wrap on a shorter text.
  if (text.size() < ending.size() || text.substr(text.size() - ending.size()) != ending) return false;
  text.remove_suffix(ending.size());
  return true;
}

// "<pid>-<hex>" from the front: a process of 1 to 2^32 - 1.
bool TakeIdentity(std::string_view& text, std::string_view& identity) {
  const std::string_view start = text;
  std::string_view pid, random;
  if (!TakeRun(text, kPidDigits, IsDigit, pid) || !TakeByte(text, '-') ||
      !TakeRun(text, kRandomDigits, IsHexDigit, random))
    return false;
  // Ten digits stay far below 2^64, so the sum cannot overflow before the range test refuses, say,
  // 4294967296.
  uint64_t number = 0;
  for (char c : pid) number = number * 10 + static_cast<uint64_t>(c - '0');
  if (number == 0 || number > 0xFFFFFFFFu) return false;
  // What was consumed is the identity: of "12-ab-3" two bytes remain, which leaves "12-ab".
  identity = start.substr(0, start.size() - text.size());
  return true;
}

// What is left of a temporary's name after its leaf: "." identity, the own
// part where the writer made one, and nothing more.
bool TakeTemporaryTail(std::string_view text, std::string_view& identity) {
  std::string_view own;
  if (!TakeByte(text, '.') || !TakeIdentity(text, identity)) return false;
  return text.empty() || (TakeByte(text, '-') && TakeRun(text, kRandomDigits, IsHexDigit, own) && text.empty());
}

}  // namespace

std::string Identity(uint64_t pid, uint64_t random) { return std::to_string(pid) + "-" + Hex(random); }

std::string Name(std::string_view leaf, std::string_view identity, uint64_t own) {
  return "." + std::string(leaf) + "." + std::string(identity) + "-" + Hex(own) + std::string(kEnding);
}

std::string LockName(std::string_view identity) {
  return std::string(kStem) + std::string(identity) + std::string(kLockEnding);
}

Reading Read(std::string_view name, std::string_view leaf) {
  Reading reading;
  std::string_view rest = name, identity;
  if (TakePart(rest, kStem, true) && TakeEnding(rest, kLockEnding) && TakeIdentity(rest, identity) && rest.empty())
    return Reading{Kind::kLock, identity};
  // A failed attempt may have consumed part of `rest`, so each form starts again from a saved
  // view.
  rest = name;
  std::string_view conference;
  if (!TakeEnding(rest, kEnding)) return reading;
  const std::string_view tail = rest;
  if (TakePart(rest, kStem, true) && TakeRun(rest, kPidDigits, IsDigit, conference) &&
      TakeTemporaryTail(rest, identity))
    return Reading{Kind::kTemporary, identity};
  rest = tail;
  // An empty leaf would otherwise let "..12-ab.tmp" pass as a temporary.
  if (!leaf.empty() && TakeByte(rest, '.') && TakePart(rest, leaf, false) && TakeTemporaryTail(rest, identity))
    return Reading{Kind::kTemporary, identity};
  return reading;
}

}  // namespace platform::temporary
