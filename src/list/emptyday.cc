/*
 * Writes the list of a day without uploads with the header, rules and sealing of layout.h, its
 * text centred by visible width.
 */
#include "list/emptyday.h"

#include "list/layout.h"

std::string StripCodes(std::string_view text) {
  std::string copy(text);
  const size_t length = copy.size();
  // After an erase the next character slides into place i and is passed over: "@X0F@X0EHi" becomes
  // "@X0EHi".
  for (size_t i = 0; i < length; ++i)
    if (i < copy.size() && copy[i] == '@') copy.erase(i, 4);
  return copy;
}

Outcome WriteEmptyDayList(platform::Disk& disk, const Config& config, std::string_view conference_text,
                          platform::FileHandle& list) {
  TextWriter writer;
  if (auto end = WriteListHeader(disk, config, conference_text, writer)) return end;
  const size_t visible = StripCodes(config.NoUploadsText).size();
  // The test keeps the unsigned subtraction from wrapping: 31 visible characters get (70 - 31) / 2
  // = 19 blanks, 70 or more none.
  const size_t indent = visible < 70 ? (70 - visible) / 2 : 0;
  Put(writer, TopRule(config, kPlainEnd, kPlainEnd));
  Put(writer, kLineEnd);
  Put(writer, std::string(indent, ' '));
  Put(writer, config.NoUploadsText);
  Put(writer, kLineEnd);
  Put(writer, CreditRule(config, kPlainEnd, kPlainEnd));
  Put(writer, kLineEnd);
  return SealList(writer, list);
}
