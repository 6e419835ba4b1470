/*
 * Turns the words of the command line into a CommandLine, and a time into a RunTime.
 * ParseCommandLine walks the words with one index, which TakeValue also moves when a value stands
 * in the next word; it stops at the first word that is no option and hands over the rest as
 * arguments. The first bad option ends the reading, so the options before it stay set while the
 * arguments stay empty. ParseRfc3339 reads the value of --at by fixed positions, and LocalTimeNow
 * fills the same structure from the clock.
 */
#include "run/options.h"

#include <ctime>

#include "util/number.h"

namespace {

// The value of `name` at `words[at]`: after "=" in the word itself, or the
// next word; false when there is none.
bool TakeValue(const std::vector<std::string>& words, size_t& at, std::string_view name, std::string& value) {
  const std::string_view word = words[at];
  // `name` is the word up to its first "=", so this test holds just when the word has one:
  // "--max=5" gives "5", and "--json=" gives an empty value, which the caller turns down.
  if (word.size() > name.size() && word[name.size()] == '=') {
    value = word.substr(name.size() + 1);
    return true;
  }
  if (at + 1 >= words.size()) return false;
  // The next word is taken whatever it looks like: "--json --check" names the JSON file "--check".
  value = words[++at];
  return true;
}

// A whole number of at least 1, in the forms the board's numbers take.
std::optional<uint64_t> Count(const std::string& text) {
  const std::optional<int64_t> number = ParseNumber(text, 1, INT64_MAX);
  if (!number) return std::nullopt;
  return static_cast<uint64_t>(*number);
}

// On false `value` may hold the digits read so far; callers then drop the whole time.
bool Digits(std::string_view text, size_t at, size_t count, int& value) {
  if (at + count > text.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

}  // namespace

std::optional<RunTime> ParseRfc3339(std::string_view t) {
  RunTime time;
  // Digits checks its own bounds, so the year may be read ahead of the length test; the single
  // characters are indexed only once 19 are known to be there.
  if (!Digits(t, 0, 4, time.year) || t.size() < 19 || t[4] != '-' || !Digits(t, 5, 2, time.month) || t[7] != '-' ||
      !Digits(t, 8, 2, time.day) || (t[10] != 'T' && t[10] != 't' && t[10] != ' ') || !Digits(t, 11, 2, time.hour) ||
      t[13] != ':' || !Digits(t, 14, 2, time.minute) || t[16] != ':' || !Digits(t, 17, 2, time.second))
    return std::nullopt;
  std::string_view rest = t.substr(19);
  if (!rest.empty() && rest[0] == '.') {  // a fraction of a second is passed over
    size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 1) return std::nullopt;
    rest.remove_prefix(digits);
  }
  if (rest == "Z" || rest == "z") {
    time.offset_minutes = 0;
  } else {
    int hours = 0, minutes = 0;
    if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || !Digits(rest, 1, 2, hours) || rest[3] != ':' ||
        !Digits(rest, 4, 2, minutes) || hours > 23 || minutes > 59)
      return std::nullopt;
    // Minutes ahead of UTC: "-05:30" gives -1 * (5 * 60 + 30) = -330.
    time.offset_minutes = (rest[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
  }
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (time.month < 1 || time.month > 12 || time.day < 1 || time.day > kDays[time.month - 1] || time.hour > 23 ||
      time.minute > 59 || time.second > 60)
    return std::nullopt;
  return time;
}

CommandLine ParseCommandLine(const std::vector<std::string>& words) {
  CommandLine line;
  RunOptions& o = line.options;
  size_t at = 0;
  for (; at < words.size(); ++at) {
    const std::string& word = words[at];
    if (word == "--") {
      ++at;
      break;
    }
    // A word with a single dash, such as "-h", is no option and becomes the first argument.
    if (word.size() < 3 || word.compare(0, 2, "--") != 0) break;
    if (word == "--check") {
      o.check = true;
      continue;
    }
    const std::string_view name = std::string_view(word).substr(0, word.find('='));
    std::string value;
    // `word` still refers to the option itself after TakeValue has moved `at` to the value, so an
    // error names the option. An unknown name, or "--check=" with a value, ends in the last
    // branch.
    bool good = TakeValue(words, at, name, value);
    if (good && name == "--combined") {
      o.combined = value;
    } else if (good && name == "--json") {
      o.json = value;
    } else if (good && name == "--atom") {
      o.atom = value;
    } else if (good && name == "--link") {
      o.link = value;
    } else if (good && name == "--max") {
      o.most = Count(value);
      good = o.most.has_value();
    } else if (good && name == "--atom-keep") {
      const std::optional<uint64_t> keep = Count(value);
      good = keep.has_value() && *keep <= 100000;
      if (good) o.atom_keep = static_cast<size_t>(*keep);
    } else if (good && name == "--at") {
      o.at = ParseRfc3339(value);
      good = o.at.has_value();
    } else {
      good = false;
    }
    if (!good || value.empty()) {
      line.error = word;
      return line;
    }
  }
  line.arguments.assign(words.begin() + static_cast<std::ptrdiff_t>(at), words.end());
  return line;
}

RunTime LocalTimeNow() {
  const std::time_t now = std::time(nullptr);
  // Copied at once, because localtime and gmtime may share one static result that the second call
  // overwrites.
  const std::tm local = *std::localtime(&now);
  const std::tm utc = *std::gmtime(&now);
  RunTime time;
  time.year = local.tm_year + 1900;
  time.month = local.tm_mon + 1;
  time.day = local.tm_mday;
  time.hour = local.tm_hour;
  time.minute = local.tm_min;
  time.second = local.tm_sec;
  // The offset: the local time less UTC, the two at most a day apart.
  int days = 0;
  // The year decides before the day of the year, which starts again at 0 on 1 January: local 00:30
  // on 1 January against 23:30 UTC on 31 December gives days = 1 and 1440 + 30 - 1410 = 60
  // minutes.
  if (local.tm_year != utc.tm_year) {
    days = local.tm_year > utc.tm_year ? 1 : -1;
  } else if (local.tm_yday != utc.tm_yday) {
    days = local.tm_yday > utc.tm_yday ? 1 : -1;
  }
  const int difference = days * 1440 + (local.tm_hour * 60 + local.tm_min) - (utc.tm_hour * 60 + utc.tm_min);
  time.offset_minutes = difference;
  return time;
}
