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

// ASCII a-z to A-Z in a word of bytes at once; every other byte, CP437's
// letters above 0x7F included, stays as it is.
template <typename Word>
Word UpperCaseWord(Word word) {
  constexpr Word kOnes = static_cast<Word>(~Word{0}) / 0xFF;  // 0x01 in every byte
  constexpr Word kLows = kOnes * 0x7F;
  constexpr Word kHighs = kOnes * 0x80;
  const Word seven = word & kLows;
  const Word from_a = seven + kOnes * 0x1F;  // high bit set from 'a' (0x61) on
  const Word past_z = seven + kOnes * 0x05;  // high bit set past 'z' (0x7A)
  return word ^ static_cast<Word>((from_a & ~past_z & ~word & kHighs) >> 2);
}

// Stores one word of the name, upper-cased. Every byte is loaded from the
// line and never from the cell being written: a load over fresh small stores
// waits for them.
template <typename Word>
void PutUpperWord(const char* from, char* entry) {
  Word word;
  std::memcpy(&word, from, sizeof word);
  word = UpperCaseWord(word);
  std::memcpy(entry, &word, sizeof word);
}

}  // namespace

void MakeEntry(std::string_view line, const Config& config, UploadRecord& record) {
  const std::string_view name = ExtractName(line);
  const size_t n = name.size();
  const size_t pad = n < kNameWidth ? kNameWidth - n : 0;
  const size_t width = pad + n;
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
  if (pad != 0) {
    static constexpr char kBlanks[kNameWidth + 1] = "            ";
    static_assert(kNameWidth == 12);
    CopyBytes(out, kBlanks, kNameWidth);
  }
  // Whole words cover the name; the last may go over the one before it, and
  // upper-casing a byte twice changes nothing.
  const char* const from = name.data();
  char* const e = out + pad;
  if (n >= 8) {
    for (size_t i = 0;; i += 8) {
      const size_t at = std::min(i, n - 8);
      PutUpperWord<uint64_t>(from + at, e + at);
      if (at == n - 8) break;
    }
  } else if (n >= 4) {
    PutUpperWord<uint32_t>(from, e);
    PutUpperWord<uint32_t>(from + n - 4, e + n - 4);
  } else {
    for (size_t i = 0; i < n; ++i) PutUpperWord<uint8_t>(from + i, e + i);
  }
  out += width;
  put(k1);
  *out = ']';
}

void ReadRecord(TextReader& reader, const Config& config, uint64_t& lines_done, std::string& line,
                UploadRecord& record) {
  ++lines_done;
  MakeEntry(ReadLineView(reader, line, kFilesLineCapacity), config, record);
  record.IsLast = AtEnd(reader);
}
