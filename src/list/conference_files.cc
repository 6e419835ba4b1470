/*
 * Joins a stem and a conference's decimal text into a file name, and takes such a name apart
 * again, accepting only the spelling the joining would give.
 */
#include "list/conference_files.h"

#include "platform/dos_names.h"
#include "util/number.h"

std::string ConferenceText(int32_t conference) {
  char digits[24];
  return std::string(DecimalText(conference, digits));
}

namespace {
std::string Named(std::string_view stem, std::string_view conference_text) {
  std::string name(stem);
  name += conference_text;
  return name;
}
}  // namespace

std::string ListName(std::string_view conference_text) { return Named(kListStem, conference_text); }

std::string FilesName(std::string_view conference_text) { return Named(kFilesStem, conference_text); }

std::string SizeName(std::string_view conference_text) { return Named(kSizeStem, conference_text); }

bool NumberedName(std::string_view name, std::string_view stem, int64_t& number) {
  // Ten digits hold every number of 32 bits; more cannot be a conference.
  if (name.size() <= stem.size() || name.size() > stem.size() + 10) return false;
  if (!platform::dos::SameIgnoringCase(name.substr(0, stem.size()), stem)) return false;
  const std::string_view digits = name.substr(stem.size());
  // "FILES.0" passes and "FILES.07" does not, so one number has one spelling.
  if (digits.size() > 1 && digits[0] == '0') return false;
  // Written before the digits are checked: "FILES.12x" returns false but leaves 12 here. Ten
  // digits fit 64 bits, yet 9999999999 is accepted and exceeds 32.
  number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}
