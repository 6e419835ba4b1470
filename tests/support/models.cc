/*
 * Gives slow, plain models of text parsing and formatting that faster code can be compared with.
 * Input is handled as raw bytes: CR, LF and Ctrl-Z are found by Stops, which ModelLines and
 * ModelSizeTotal both walk forward through a file with. Words become numbers in ModelNumber, which
 * reports failure as an empty optional; ModelConvert and ModelSizeTotal turn that into 0. Upload
 * names go from ModelLines through ModelExtractName and ModelBareName. Nothing is kept between
 * calls.
 */
#include "models.h"

#include <algorithm>
#include <cctype>
#include <cstring>

// Only the ASCII letters a to z change, whatever the locale; bytes from 0x80 up pass through as
// they are.
std::string ModelUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string OneLine(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '\r' && c != '\n' && c != 0x1A) out += c;
  return out;
}

namespace {

// Where the next CR, LF and Ctrl-Z of a text stand from a position on, each
// looked for again only once passed: a long line costs one pass, not one
// per byte.
struct Stops {
  std::string_view b;
  size_t at[3] = {SIZE_MAX, SIZE_MAX, SIZE_MAX};  // not looked for yet

  // `from` must not go backwards between calls: a cached stop at or behind it is trusted, so a
  // smaller `from` could miss one in between. b.size() stands for "none left" and is never below
  // `from`, so a byte that no longer occurs is not searched for again.
  size_t Next(size_t from) {
    size_t nearest = b.size();
    for (int i = 0; i < 3; ++i) {
      if (at[i] == SIZE_MAX || at[i] < from) {
        const void* found = from < b.size() ? std::memchr(b.data() + from, "\r\n\x1A"[i], b.size() - from) : nullptr;
        at[i] = found == nullptr ? b.size() : static_cast<size_t>(static_cast<const char*>(found) - b.data());
      }
      nearest = std::min(nearest, at[i]);
    }
    return nearest;
  }
};

}  // namespace

void ModelLines(std::string_view b, size_t capacity, size_t max_lines, std::vector<ModelLine>& lines) {
  Stops stops{b};
  size_t count = 0;
  size_t pos = b.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a byte order mark is passed over
  // The body runs before the test, so empty input, or a Ctrl-Z as the first byte, still gives one
  // empty line. A line end at the very end opens no further line: "a\r\n" is one line, "a\r\n\r\n"
  // is two.
  do {
    if (lines.size() == count) lines.emplace_back();
    ModelLine& line = lines[count++];
    const size_t start = pos;
    pos = stops.Next(pos);
    // Only the stored text is cut. `pos` already stands at the line's real end, so the bytes
    // beyond the capacity are dropped and do not turn up as another line.
    line.text.assign(b.substr(start, std::min(pos - start, capacity)));
    if (pos < b.size() && b[pos] == '\r') {
      ++pos;
      if (pos < b.size() && b[pos] == '\n') ++pos;
    } else if (pos < b.size() && b[pos] == '\n') {
      ++pos;
    }
    // When Ctrl-Z ended the line, this is the position of the Ctrl-Z itself, as it is not
    // consumed.
    line.next = pos;
  } while (pos < b.size() && b[pos] != 0x1A && count < max_lines);
  // Drops lines left over from an earlier, longer input in a reused vector.
  lines.resize(count);
}

bool CrLfText(std::string_view text) {
  if (text.size() < 2 || text.substr(text.size() - 2) != "\r\n") return false;
  if (text.find('\x1A') != std::string_view::npos) return false;
  // Stepping by two passes the pair just checked; stepping by one would land on its LF and refuse
  // it.
  for (size_t at = text.find_first_of("\r\n"); at != std::string_view::npos; at = text.find_first_of("\r\n", at + 2))
    if (text[at] != '\r' || at + 1 == text.size() || text[at + 1] != '\n') return false;
  return true;
}

std::vector<ModelLine> ModelLines(std::string_view b, size_t capacity, size_t max_lines) {
  std::vector<ModelLine> lines;
  ModelLines(b, capacity, max_lines, lines);
  return lines;
}

std::optional<int64_t> ModelNumber(std::string_view w, int64_t min, int64_t max) {
  bool negative = false;
  if (!w.empty() && (w[0] == '+' || w[0] == '-')) {
    negative = w[0] == '-';
    w.remove_prefix(1);
  }
  int64_t value = 0;
  if (!w.empty() && w[0] == '$') {
    w.remove_prefix(1);
    if (w.empty()) return std::nullopt;
    // Leading zeros count as digits, so "$000000001" is refused although its value is 1.
    if (w.size() > 8) return std::nullopt;  // one to eight digits: 32 bits
    uint64_t magnitude = 0;
    for (char c : w) {
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0) return std::nullopt;
      magnitude = magnitude * 16 + static_cast<uint64_t>(d);
    }
    const uint32_t bits = static_cast<uint32_t>(magnitude);
    // "$FFFFFFFF" is 4294967295 - 4294967296 = -1, and "-$FFFFFFFF" is therefore 1. "-$80000000"
    // becomes 2147483648, which fits here in 64 bits and is left to the range check below.
    value = bits >= 0x80000000u ? static_cast<int64_t>(bits) - (int64_t{1} << 32) : static_cast<int64_t>(bits);
    if (negative) value = -value;
  } else {
    if (w.empty()) return std::nullopt;
    constexpr uint64_t kTwo63 = uint64_t{1} << 63;
    uint64_t magnitude = 0;
    for (char c : w) {
      if (c < '0' || c > '9') return std::nullopt;
      const uint64_t d = static_cast<uint64_t>(c - '0');
      // Tested before multiplying, so the magnitude cannot wrap. At 922337203685477580 a next
      // digit of 8 gives exactly 2^63 and passes; a 9 is refused.
      if (magnitude > (kTwo63 - d) / 10) return std::nullopt;  // beyond 2^63
      magnitude = magnitude * 10 + d;
    }
    if (negative) {
      // 2^63 has no positive int64_t to negate, so the lowest value is given directly.
      value = magnitude == kTwo63 ? INT64_MIN : -static_cast<int64_t>(magnitude);
    } else {
      if (magnitude == kTwo63) return std::nullopt;
      value = static_cast<int64_t>(magnitude);
    }
  }
  if (value < min || value > max) return std::nullopt;
  return value;
}

int32_t ModelConvert(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  return static_cast<int32_t>(ModelNumber(text.substr(i), INT32_MIN, INT32_MAX).value_or(0));
}

Wide ModelSizeTotal(std::string_view b) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(b[i]); };
  Stops stops{b};
  size_t pos = b.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;  // a byte order mark is passed over
  Wide total = 0;
  do {
    while (pos < b.size() && byte(pos) <= 0x20 && byte(pos) != 0x1A) ++pos;
    // The skip above crosses CR and LF too, so blank lines are run through in one go: "10
    // a\r\n\r\n20" adds 10, then 20. The value stays 0 when the skip reaches the end or a Ctrl-Z.
    int64_t value = 0;
    if (pos < b.size() && byte(pos) != 0x1A) {
      const size_t start = pos;
      while (pos < b.size() && byte(pos) > 0x20) ++pos;
      value = ModelNumber(b.substr(start, pos - start), INT64_MIN, INT64_MAX).value_or(0);
    }
    total += value;
    // The rest of the line and its end; a Ctrl-Z stays.
    pos = stops.Next(pos);
    if (pos < b.size() && b[pos] == '\n') {
      ++pos;
    } else if (pos < b.size() && b[pos] == '\r') {
      ++pos;
      if (pos < b.size() && b[pos] == '\n') ++pos;
    }
  } while (pos < b.size() && byte(pos) != 0x1A);
  return total;
}

std::string ModelThousands(Wide value) {
  // The magnitude's digits from the last, then turned round.
  std::string digits;
  const bool negative = value < 0;
  __extension__ typedef unsigned __int128 Magnitude;
  // Negated as an unsigned number, because the lowest Wide has no positive counterpart.
  Magnitude magnitude = negative ? -static_cast<Magnitude>(value) : static_cast<Magnitude>(value);
  // The loop runs at least once, so 0 gives "0" and not an empty string.
  do {
    digits += static_cast<char>('0' + static_cast<int>(magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  std::reverse(digits.begin(), digits.end());
  std::string_view d(digits);
  const std::string sign = negative ? "-" : "";
  std::string grouped;
  // The first group takes what does not fill a three: seven digits give a head of 1, "1.234.567";
  // six give 3, "123.456".
  const size_t head = d.size() % 3 == 0 ? 3 : d.size() % 3;
  grouped.append(d.substr(0, head));
  for (size_t i = head; i < d.size(); i += 3) {
    grouped += '.';
    grouped.append(d.substr(i, 3));
  }
  return sign + grouped;
}

std::string ModelStripCodes(std::string_view text) {
  // One pass over the text as written: a code goes, the byte after it stays.
  std::string visible;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '@') {
      visible += text[i];
    } else if (i + 4 < text.size()) {
      // Lands on the byte behind the code and keeps it unexamined, so "@X0F@X1FA" gives "@X1FA":
      // the second "@" starts no code.
      i += 4;
      visible += text[i];
    } else {
      // With fewer than four bytes behind the "@" there is nothing to keep, so the rest goes:
      // "ab@X0F" gives "ab".
      break;
    }
  }
  return visible;
}

std::string ModelExtractName(std::string_view line) {
  std::string rest(line);
  // The drive has to go separately for a name without a separator: "C:A.ZIP" gives "A.ZIP". The
  // test against 0x80 keeps out letters that a locale might add.
  if (rest.size() >= 2 && rest[1] == ':' && std::isalpha(static_cast<unsigned char>(rest[0])) &&
      static_cast<unsigned char>(rest[0]) < 0x80)
    rest.erase(0, 2);
  const size_t cut = rest.find_last_of("\\/");
  return cut == std::string::npos ? rest : rest.substr(cut + 1);
}

std::string ModelBareName(std::string_view line) { return ModelExtractName(line).substr(0, kFilesNameWidth); }

std::vector<std::string> ModelUploadNames(std::string_view files) {
  std::vector<std::string> names;
  // Read at full length, so that a long path in front cannot push the name out; ModelBareName cuts
  // only after the path is gone.
  for (const ModelLine& line : ModelLines(files, SIZE_MAX)) {
    std::string name = ModelBareName(line.text);
    if (std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) > 0x20; }))
      names.push_back(std::move(name));
  }
  return names;
}

bool ModelMayBeUtf8(std::string_view b) {
  // False past the end, so a sequence cut off by the end of the bytes does not count.
  auto follower = [&](size_t i) { return i < b.size() && (static_cast<unsigned char>(b[i]) & 0xC0) == 0x80; };
  for (size_t i = 0; i < b.size(); ++i) {
    const auto c = static_cast<unsigned char>(b[i]);
    // The lead bytes of two, three and four bytes, with their followers.
    if (c >= 0xC2 && c <= 0xDF && follower(i + 1)) return true;
    if (c >= 0xE0 && c <= 0xEF && follower(i + 1) && follower(i + 2)) return true;
    if (c >= 0xF0 && c <= 0xF4 && follower(i + 1) && follower(i + 2) && follower(i + 3)) return true;
  }
  return false;
}

size_t ModelWidestLine(std::string_view list) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); };
  size_t widest = 0, width = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '\r' || list[i] == '\n') {
      widest = std::max(widest, width);
      width = 0;
    } else if (list[i] == '@' && i + 3 < list.size() && list[i + 1] == 'X' && hex(list[i + 2]) && hex(list[i + 3])) {
      // With the loop's own step this passes all four bytes of the code. Anything incomplete, such
      // as "@X0G", counts as four columns.
      i += 3;
    } else {
      ++width;
    }
  }
  return std::max(widest, width);
}
