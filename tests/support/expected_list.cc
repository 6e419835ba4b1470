#include "expected_list.h"

#include <algorithm>

namespace {

// Code page 437: ┌ ┐ └ ┘ ─ │ ═ » φ ≡
constexpr std::string_view kTopLeft = "\xDA", kTopRight = "\xBF", kBottomLeft = "\xC0", kBottomRight = "\xD9";
constexpr std::string_view kSingle = "\xC4", kBar = "\xB3", kDouble = "\xCD", kMark = "\xAF", kPhi = "\xED";

std::string S(std::string_view text) { return std::string(text); }

std::string Top(const ListLook& k, std::string_view left, std::string_view right) {
  // In columns: 1 + 1 + 67 + 1 + 1 = 71.
  return k.k5 + S(left) + k.k2 + S(kSingle) + k.k4 + std::string(67, kDouble[0]) + k.k2 + S(kSingle) + k.k5 +
         S(right);
}

std::string Credit(const ListLook& k, std::string_view left, std::string_view right) {
  // The 51 double lines, the 14 characters of the credit and 2 more double lines make 67, the run
  // of the upper rule, so both rules end in the same column.
  return k.k5 + S(left) + k.k2 + S(kSingle) + k.k4 + std::string(51, kDouble[0]) + k.k5 + "By Kelvorandis" + k.k4 +
         std::string(2, kDouble[0]) + k.k2 + S(kSingle) + k.k5 + S(right);
}

}  // namespace

std::string ExpectedTitle(const ListLook& k) {
  return k.k1 + "[" + k.k2 + "Brindlemoor V0.12 For " + k.bbs_name + k.k2 + " -=\xF0Marrowquist\xF0=- '95" + k.k1 +
         "]";
}

std::string ExpectedTopRule(const ListLook& k) { return Top(k, kTopLeft, kTopRight); }
std::string ExpectedCreditRule(const ListLook& k) { return Credit(k, kBottomLeft, kBottomRight); }
std::string ExpectedPlainTopRule(const ListLook& k) { return Top(k, kSingle, kSingle); }
std::string ExpectedPlainCreditRule(const ListLook& k) { return Credit(k, kSingle, kSingle); }

std::string ExpectedCell(const ListLook& k, std::string_view name) { return k.k1 + "[" + k.k3 + S(name) + k.k1 + "]"; }

namespace {

// Appends a row of the cells from `first` to `last`; the list of a long
// FILES is built in one string, as the fuzz targets build one per input.
void AppendRow(std::string& out, const ListLook& k, const std::string* first, const std::string* last, size_t blanks) {
  out.append(k.k2).append(kBar).append(" ").append(k.k4).append(kMark).append(" ");
  for (const std::string* name = first; name != last; ++name) {
    if (name != first) out.append(k.k4).append(" ").append(kPhi).append(" ");
    out.append(k.k1).append("[").append(k.k3).append(*name).append(k.k1).append("]");
  }
  out.append(blanks, ' ').append(k.k2).append(" ").append(kBar);
}

}  // namespace

std::string ExpectedRow(const ListLook& k, const std::vector<std::string>& names, size_t blanks) {
  std::string row;
  AppendRow(row, k, names.data(), names.data() + names.size(), blanks);
  return row;
}

std::string ExpectedTotalLine(const ListLook& k, std::string_view total) {
  // A total longer than ten characters is kept whole and widens the line.
  const std::string field = total.size() < 10 ? std::string(10 - total.size(), ' ') + S(total) : S(total);
  return k.k2 + "Total Size " + S(kMark) + " " + k.k4 + "[" + k.k3 + field + k.k4 + "]" + k.k2 + " Bytes Uploaded";
}

namespace {

// The room of a name in a cell of `places` places: twelve columns, and a
// whole cell and its separator for every place more.
size_t Room(size_t places) { return 12 + (places - 1) * 17; }

}  // namespace

std::string InCell(std::string_view bare) {
  std::string name(bare);
  for (char& c : name)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  // A "_" written here is no part of a code further on: that looks only at
  // the three bytes after its own "@".
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    const bool code = c == '@' && i + 3 < name.size() && name[i + 1] == 'X' && hex(name[i + 2]) && hex(name[i + 3]);
    if (c < 0x20 || c == 0x7F || code) name[i] = '_';
  }
  // Wider than a row of four places: its first 31 and last 31 around a "~".
  if (name.size() > Room(4)) name = name.substr(0, 31) + "~" + name.substr(name.size() - 31);
  size_t places = 1;
  while (Room(places) < name.size()) ++places;
  return std::string(Room(places) - name.size(), ' ') + name;
}

size_t PlacesOf(std::string_view cell_name) { return (cell_name.size() + 5) / 17; }

size_t CompletionBlanks(int places, size_t cell_width) {
  // The row is completed as if every cell were of a 12-character name, as
  // wide as `cell_width` with its codes: the 77 columns of a full row less
  // where its last cell would end. Never past 79 columns.
  const long long e = static_cast<long long>(cell_width);
  const long long end = places == 1 ? e : places == 2 ? 2 * e - 9 : 3 * e - 18;
  const size_t blanks = end <= 76 ? static_cast<size_t>(77 - end) : 0;
  const size_t without = 4 + Room(static_cast<size_t>(places)) + 2 + 2;
  return std::min(blanks, 79 - without);
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text.append(line).append("\r\n");
  return text;
}

std::string ExpectedListFile(const ListLook& k, const std::vector<std::string>& rows, std::string_view total) {
  std::vector<std::string> lines = {ExpectedTitle(k), "", ExpectedTopRule(k)};
  lines.insert(lines.end(), rows.begin(), rows.end());
  lines.insert(lines.end(), {ExpectedCreditRule(k), "", ExpectedTotalLine(k, total)});
  return CrLfLines(lines);
}

std::string ExpectedList(const ListLook& k, const std::vector<std::string>& names, std::string_view total) {
  std::string out = ExpectedTitle(k);
  out.append("\r\n\r\n").append(ExpectedTopRule(k)).append("\r\n");
  const size_t cell_width = 2 * k.k1.size() + k.k3.size() + 2 + 12;  // a cell of a 12-character name
  // Names placed four places to a row; one that does not fit the places left
  // starts the next row, the rest of this one filled as a last row's is.
  auto fill = [&](size_t used) {
    out.append(CompletionBlanks(static_cast<int>(used), cell_width), ' ').append(k.k2).append(" ").append(kBar);
    out.append("\r\n");
  };
  size_t used = 0;
  for (const std::string& name : names) {
    const size_t places = PlacesOf(name);
    if (used + places > 4) {
      fill(used);
      used = 0;
    }
    if (used == 0) {
      out.append(k.k2).append(kBar).append(" ").append(k.k4).append(kMark).append(" ");
    } else {
      out.append(k.k4).append(" ").append(kPhi).append(" ");
    }
    out.append(k.k1).append("[").append(k.k3).append(name).append(k.k1).append("]");
    used += places;
    if (used == 4) {
      out.append(k.k2).append(" ").append(kBar).append("\r\n");
      used = 0;
    }
  }
  if (used != 0) fill(used);
  out.append(ExpectedCreditRule(k)).append("\r\n\r\n").append(ExpectedTotalLine(k, total)).append("\r\n");
  return out;
}

std::string ExpectedEmptyDay(const ListLook& k, std::string_view text, size_t indent) {
  return CrLfLines({ExpectedTitle(k), "", ExpectedPlainTopRule(k), std::string(indent, ' ') + S(text),
                    ExpectedPlainCreditRule(k)});
}

// The usual text shows 16 characters after its colour code, so 27 blanks leave 28 columns to its
// right out of 71.
std::string ExpectedEmptyDay(const ListLook& k) { return ExpectedEmptyDay(k, kUsualNoUploads, 27); }
