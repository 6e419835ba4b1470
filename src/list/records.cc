#include "list/records.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "util/bytes.h"

std::string_view ExtractName(std::string_view line) {
  line.remove_prefix(std::min<size_t>(2, line.size()));
  const char* p = line.data();
  const char* const end = p + line.size();
  const char* name = p;
  int backslashes = 0;
  if constexpr (std::endian::native == std::endian::little) {
    // Eight bytes at a time; each backslash among them is a set high bit.
    constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
    constexpr uint64_t kBackslashes = 0x5C5C5C5C5C5C5C5Cu;
    for (; end - p >= 8; p += 8) {
      uint64_t word;
      std::memcpy(&word, p, sizeof word);
      const uint64_t x = word ^ kBackslashes;
      for (uint64_t hits = ~(((x & kLows) + kLows) | x | kLows); hits != 0; hits &= hits - 1) {
        name = p + std::countr_zero(hits) / 8 + 1;
        if (++backslashes == 5) return std::string_view(name, static_cast<size_t>(end - name));
      }
    }
  }
  for (; p < end; ++p) {
    if (*p != '\\') continue;
    name = p + 1;
    if (++backslashes == 5) break;
  }
  return std::string_view(name, static_cast<size_t>(end - name));
}

namespace {

// ASCII a-z to A-Z in eight bytes at once; every other byte, CP437's letters
// above 0x7F included, stays as it is.
uint64_t UpperCaseWord(uint64_t word) {
  constexpr uint64_t kLows = 0x7F7F7F7F7F7F7F7Fu;
  constexpr uint64_t kHighs = 0x8080808080808080u;
  const uint64_t seven = word & kLows;
  const uint64_t from_a = seven + 0x1F1F1F1F1F1F1F1Fu;  // high bit set from 'a' (0x61) on
  const uint64_t past_z = seven + 0x0505050505050505u;  // high bit set past 'z' (0x7A)
  return word ^ ((from_a & ~past_z & ~word & kHighs) >> 2);
}

}  // namespace

void MakeEntry(std::string_view line, const Config& config, UploadRecord& record) {
  const std::string_view name = ExtractName(line);
  const size_t pad = name.size() < kNameWidth ? kNameWidth - name.size() : 0;
  const size_t width = pad + name.size();
  const std::string& k1 = config.Klor1;
  const std::string& k3 = config.Klor3;
  std::string& entry = record.Entry;
  entry.resize(2 * k1.size() + k3.size() + width + 2);
  char* out = entry.data();
  auto put = [&out](std::string_view piece) {
    CopyBytes(out, piece.data(), piece.size());
    out += piece.size();
  };
  put(k1);
  *out++ = '[';
  put(k3);
  char* const display = out;
  std::memset(display, ' ', pad);
  CopyBytes(display + pad, name.data(), name.size());
  // The name is at least 12 wide, so whole words cover it; the last word may
  // go over the one before it, and upper-casing twice changes nothing.
  static_assert(kNameWidth >= 8);
  for (size_t i = 0;; i += 8) {
    const size_t at = std::min(i, width - 8);
    uint64_t word;
    std::memcpy(&word, display + at, sizeof word);
    word = UpperCaseWord(word);
    std::memcpy(display + at, &word, sizeof word);
    if (at == width - 8) break;
  }
  out += width;
  put(k1);
  *out = ']';
  record.DisplayName.resize(width);
  CopyBytes(record.DisplayName.data(), display, width);
}

void ReadRecord(TextReader& reader, const Config& config, uint64_t& lines_done, std::string& line,
                UploadRecord& record) {
  ++lines_done;
  MakeEntry(ReadLineView(reader, line, kFilesLineCapacity), config, record);
  record.IsLast = AtEnd(reader);
}
