#include "run/conferences.h"

#include <algorithm>

#include "util/number.h"

ConferenceCheck CheckConference(std::string_view argument, const BoardInfo& board) {
  ConferenceCheck check;
  size_t i = 0;
  while (i < argument.size() && argument[i] == ' ') ++i;
  const std::optional<int64_t> number = ParseNumber(argument.substr(i), INT32_MIN, INT32_MAX);
  if (!number) {
    check.shown = argument;
    return check;
  }
  check.number = static_cast<int32_t>(*number);
  check.accepted = check.number >= 0 && check.number <= board.HighConference;
  char digits[24];
  check.shown = DecimalText(check.number, digits);
  return check;
}

namespace {

// One number of a list or range, by the rule of a single conference.
bool Conference(std::string_view text, const BoardInfo& board, int32_t& number) {
  const ConferenceCheck check = CheckConference(text, board);
  number = check.number;
  return check.accepted;
}

bool IsAll(std::string_view argument) {
  if (argument.size() != 3) return false;
  for (size_t i = 0; i < 3; ++i)
    if ((argument[i] & ~0x20) != "ALL"[i]) return false;
  return true;
}

// Where a range splits: the first "-" behind the piece's first byte that is no blank.
size_t RangeDash(std::string_view piece) {
  const size_t first = piece.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view::npos : piece.find('-', first + 1);
}

}  // namespace

bool NumberedName(std::string_view name, std::string_view stem, int64_t& number) {
  if (name.size() <= stem.size() || name.size() > stem.size() + 10) return false;
  for (size_t i = 0; i < stem.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != stem[i]) return false;
  }
  const std::string_view digits = name.substr(stem.size());
  if (digits.size() > 1 && digits[0] == '0') return false;
  number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

ConferenceSelection SelectConferences(std::string_view argument, const BoardInfo& board) {
  ConferenceSelection selection;
  if (IsAll(argument)) {
    selection.accepted = selection.all = true;
    return selection;
  }
  // One number keeps every rule it has always had.
  if (argument.find(',') == std::string_view::npos && RangeDash(argument) == std::string_view::npos) {
    const ConferenceCheck check = CheckConference(argument, board);
    selection.accepted = check.accepted;
    selection.shown = check.shown;
    if (check.accepted) selection.numbers.push_back(check.number);
    return selection;
  }
  selection.shown = argument;
  std::vector<std::pair<int32_t, int32_t>> ranges;
  for (size_t start = 0;;) {
    const size_t comma = argument.find(',', start);
    const std::string_view piece = argument.substr(start, comma == std::string_view::npos ? comma : comma - start);
    const size_t dash = RangeDash(piece);
    int32_t first = 0, last = 0;
    if (!Conference(piece.substr(0, dash), board, first)) return selection;
    if (dash == std::string_view::npos) {
      last = first;
    } else if (!Conference(piece.substr(dash + 1), board, last) || last < first) {
      return selection;
    }
    ranges.emplace_back(first, last);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  // In ascending order, each conference once.
  std::sort(ranges.begin(), ranges.end());
  for (const auto& [first, last] : ranges) {
    int64_t next = selection.numbers.empty() ? first : std::max<int64_t>(first, selection.numbers.back() + 1);
    for (; next <= last; ++next) selection.numbers.push_back(static_cast<int32_t>(next));
  }
  selection.accepted = true;
  return selection;
}

Outcome ListedConferences(platform::Disk& disk, int32_t high_conference, std::vector<int32_t>& numbers) {
  numbers.clear();
  std::vector<std::string> names;
  if (const platform::DosError err = platform::ListDirectory(disk, names); err != platform::kOk)
    return RuntimeError(err, site::kSweepList);
  for (const std::string& name : names) {
    int64_t number = 0;
    if (!NumberedName(name, "FILES.", number) || number > high_conference) continue;
    const platform::Standing standing = platform::Look(disk, name);
    if (standing == platform::Standing::kFile || standing == platform::Standing::kReadOnlyFile)
      numbers.push_back(static_cast<int32_t>(number));
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  return std::nullopt;
}

std::string ConferenceText(int32_t conference) {
  char digits[24];
  return std::string(DecimalText(conference, digits));
}
