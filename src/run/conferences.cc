/*
 * Turns the conference argument into sorted, disjoint runs of numbers and answers questions about
 * them. A lone number goes straight through the single-conference check, while lists and ranges
 * are cut at commas and dashes and each number passes that same check. ALL yields no runs at
 * first: they come from a directory listing, made separately. Both ways end in one sort-and-join
 * step, and counting, lookup and walking rely on the order it leaves.
 */
#include "run/conferences.h"

#include <algorithm>

#include "list/conference_files.h"
#include "platform/dos_names.h"
#include "util/number.h"

ConferenceCheck CheckConference(std::string_view argument, const BoardInfo& board) {
  ConferenceCheck check;
  size_t i = 0;
  while (i < argument.size() && argument[i] == ' ') ++i;
  // The 32-bit bounds passed here are what make the narrowing cast below lossless.
  const std::optional<int64_t> number = ParseNumber(argument.substr(i), INT32_MIN, INT32_MAX);
  if (!number) {
    check.shown = argument;
    return check;
  }
  check.number = static_cast<int32_t>(*number);
  // A number outside the board's range is still kept and shown: with a highest conference of 5,
  // "7" gives number 7, not accepted.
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

// Where a range splits: the first "-" behind the piece's first byte that is no blank.
size_t RangeDash(std::string_view piece) {
  const size_t first = piece.find_first_not_of(' ');
  // Searching from first + 1 leaves a leading minus to the number: "3-5" splits at index 1, "-3"
  // not at all, and "-1-4" at index 2.
  return first == std::string_view::npos ? std::string_view::npos : piece.find('-', first + 1);
}

// Sorts the runs and joins those that overlap or touch: each conference once.
void JoinRanges(std::vector<ConferenceRange>& ranges) {
  // The loop below compares a run only with the last one kept, so it needs ascending starts.
  std::sort(ranges.begin(), ranges.end(),
            [](const ConferenceRange& a, const ConferenceRange& b) { return a.first < b.first; });
  size_t kept = 0;
  for (const ConferenceRange& range : ranges) {
    // Widened to 64 bits because last + 1 would overflow at INT32_MAX. The runs 0-2, 3-5, 4-4, 9-9
    // become 0-5, 9-9.
    if (kept > 0 && int64_t{range.first} <= int64_t{ranges[kept - 1].last} + 1) {
      ranges[kept - 1].last = std::max(ranges[kept - 1].last, range.last);
    } else {
      // Writing in place is fine: kept never passes the run being read.
      ranges[kept++] = range;
    }
  }
  ranges.resize(kept);
}

}  // namespace

ConferenceSelection SelectConferences(std::string_view argument, const BoardInfo& board) {
  ConferenceSelection selection;
  if (platform::dos::SameIgnoringCase(argument, "ALL")) {
    // The ranges stay empty here, so the selection counts as zero conferences until they are
    // filled.
    selection.accepted = selection.all = true;
    return selection;
  }
  // One number keeps every rule it has always had.
  if (argument.find(',') == std::string_view::npos && RangeDash(argument) == std::string_view::npos) {
    const ConferenceCheck check = CheckConference(argument, board);
    selection.accepted = check.accepted;
    selection.shown = check.shown;
    if (check.accepted) selection.ranges.push_back({check.number, check.number});
    return selection;
  }
  selection.shown = argument;
  for (size_t start = 0;;) {
    const size_t comma = argument.find(',', start);
    // After a trailing comma start equals the size, which substr allows: the piece is then empty.
    const std::string_view piece = argument.substr(start, comma == std::string_view::npos ? comma : comma - start);
    const size_t dash = RangeDash(piece);
    int32_t first = 0, last = 0;
    if (!Conference(piece.substr(0, dash), board, first)) break;
    if (dash == std::string_view::npos) {
      last = first;
    } else if (!Conference(piece.substr(dash + 1), board, last) || last < first) {
      break;
    }
    selection.ranges.push_back({first, last});
    if (comma == std::string_view::npos) {
      selection.accepted = true;
      break;
    }
    start = comma + 1;
  }
  if (!selection.accepted) {
    // Pieces before the bad one were already stored, and a refused selection must hold none.
    selection.ranges.clear();
    return selection;
  }
  JoinRanges(selection.ranges);
  return selection;
}

Outcome ListedConferences(platform::Disk& disk, int32_t high_conference, std::vector<ConferenceRange>& ranges) {
  ranges.clear();
  std::vector<std::string> names;
  if (const platform::DosError err = platform::ListDirectory(disk, names); err != platform::kOk)
    return RuntimeError(err, site::kSweepList, {});  // the directory: named by the caller
  for (const std::string& name : names) {
    int64_t number = 0;
    // The upper limit is tested before the number is narrowed to 32 bits and before the disk is
    // asked about the name.
    if (!NumberedName(name, kFilesStem, number) || number > high_conference) continue;
    const platform::Standing standing = platform::Look(disk, name);
    if (standing == platform::Standing::kFile || standing == platform::Standing::kReadOnlyFile)
      ranges.push_back({static_cast<int32_t>(number), static_cast<int32_t>(number)});
  }
  // Names come in listing order, and two spellings may give the same number; joining sorts them
  // and drops the repeats.
  JoinRanges(ranges);
  return std::nullopt;
}

uint64_t ConferenceCount(const ConferenceSelection& selection) {
  uint64_t count = 0;
  // Adding lengths is right only because no runs overlap.
  for (const ConferenceRange& range : selection.ranges)
    count += static_cast<uint64_t>(int64_t{range.last} - range.first + 1);
  return count;
}

bool Selected(const ConferenceSelection& selection, int64_t conference) {
  // The first run that ends at or above the conference is the only one that may hold it.
  const auto it = std::lower_bound(selection.ranges.begin(), selection.ranges.end(), conference,
                                   [](const ConferenceRange& range, int64_t k) { return range.last < k; });
  // With runs 0-5 and 9-9, 7 finds 9-9, whose start lies above it, so the answer is false.
  return it != selection.ranges.end() && it->first <= conference;
}

bool NextConference(const ConferenceSelection& selection, ConferenceWalk& walk, int32_t& conference) {
  for (; walk.range < selection.ranges.size(); ++walk.range) {
    const ConferenceRange& range = selection.ranges[walk.range];
    // Lifts the position over the gap before a run: with 0-2 and 9-9, next is 3 after the first
    // run and becomes 9.
    walk.next = std::max<int64_t>(walk.next, range.first);
    if (walk.next <= range.last) {
      conference = static_cast<int32_t>(walk.next++);
      return true;
    }
  }
  return false;
}
