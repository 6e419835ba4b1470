#include "expected_list.h"

#include <algorithm>

namespace {

// Code page 437: ┌ ┐ └ ┘ ─ │ ═ » φ ≡
constexpr std::string_view kTopLeft = "\xDA", kTopRight = "\xBF", kBottomLeft = "\xC0", kBottomRight = "\xD9";
constexpr std::string_view kSingle = "\xC4", kBar = "\xB3", kDouble = "\xCD", kMark = "\xAF", kPhi = "\xED";

std::string S(std::string_view text) { return std::string(text); }

std::string Top(const ListLook& k, std::string_view left, std::string_view right) {
  return k.k5 + S(left) + k.k2 + S(kSingle) + k.k4 + std::string(67, kDouble[0]) + k.k2 + S(kSingle) + k.k5 +
         S(right);
}

std::string Credit(const ListLook& k, std::string_view left, std::string_view right) {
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

std::string ExpectedRow(const ListLook& k, const std::vector<std::string>& names, size_t blanks) {
  std::string row = k.k2 + S(kBar) + " " + k.k4 + S(kMark) + " ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) row += k.k4 + " " + S(kPhi) + " ";
    row += ExpectedCell(k, names[i]);
  }
  return row + std::string(blanks, ' ') + k.k2 + " " + S(kBar);
}

std::string ExpectedTotalLine(const ListLook& k, std::string_view total) {
  const std::string field = total.size() < 10 ? std::string(10 - total.size(), ' ') + S(total) : S(total);
  return k.k2 + "Total Size " + S(kMark) + " " + k.k4 + "[" + k.k3 + field + k.k4 + "]" + k.k2 + " Bytes Uploaded";
}

std::string InCell(std::string_view name) {
  return name.size() < 12 ? std::string(12 - name.size(), ' ') + S(name) : S(name);
}

size_t CompletionBlanks(int cells, size_t cell_width) {
  // The row is completed as if every cell were as wide as the last one: the
  // 77 columns of a full row less where the last cell ends. A cell wider than
  // that leaves nothing to complete.
  const long long e = static_cast<long long>(cell_width);
  const long long end = cells == 1 ? e : cells == 2 ? 2 * e - 9 : 3 * e - 18;
  return end <= 76 ? static_cast<size_t>(77 - end) : 0;
}

std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string ExpectedListFile(const ListLook& k, const std::vector<std::string>& rows, std::string_view total) {
  std::vector<std::string> lines = {ExpectedTitle(k), "", ExpectedTopRule(k)};
  lines.insert(lines.end(), rows.begin(), rows.end());
  lines.insert(lines.end(), {ExpectedCreditRule(k), "", ExpectedTotalLine(k, total)});
  return CrLfLines(lines);
}

std::string ExpectedList(const ListLook& k, const std::vector<std::string>& names, std::string_view total) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < names.size(); i += 4) {
    const std::vector<std::string> row(names.begin() + static_cast<long>(i),
                                       names.begin() + static_cast<long>(std::min(i + 4, names.size())));
    const size_t blanks =
        row.size() == 4 ? 0 : CompletionBlanks(static_cast<int>(row.size()), ExpectedCell(k, row.back()).size());
    rows.push_back(ExpectedRow(k, row, blanks));
  }
  return ExpectedListFile(k, rows, total);
}

std::string ExpectedEmptyDay(const ListLook& k, std::string_view text, size_t indent) {
  return CrLfLines({ExpectedTitle(k), "", ExpectedPlainTopRule(k), std::string(indent, ' ') + S(text),
                    ExpectedPlainCreditRule(k)});
}

std::string ExpectedEmptyDay(const ListLook& k) { return ExpectedEmptyDay(k, kUsualNoUploads, 27); }
