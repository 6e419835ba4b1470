#include "list/records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "util/bytes.h"

std::string_view ExtractName(std::string_view line) {
  if (line.size() >= 2 && line[1] == ':' && ((line[0] | 0x20) >= 'a' && (line[0] | 0x20) <= 'z')) line.remove_prefix(2);
  // The name is short and stands last: look for its separator from the end.
  size_t start = line.size();
  while (start > 0 && line[start - 1] != '\\' && line[start - 1] != '/') --start;
  return line.substr(start);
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
  MakeEntryOfName(ExtractName(line), config, record);
}

void MakeEntryOfName(std::string_view name, const Config& config, UploadRecord& record) {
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

bool IsUpload(std::string_view name) {
  // From the end: a name's last byte is a visible one nearly always.
  for (size_t i = name.size(); i-- > 0;)
    if (static_cast<unsigned char>(name[i]) > 0x20) return true;
  return false;
}

bool ReadUpload(TextReader& reader, const Config& config, std::string& scratch, UploadRecord& record) {
  // At the end this reads one empty line more, which is no upload either.
  for (;;) {
    const std::string_view line = ReadLineView(reader, scratch, kFilesLineCapacity);
    if (reader.error != 0) return false;
    if (const std::string_view name = ExtractName(line); IsUpload(name)) {
      MakeEntryOfName(name, config, record);
      return true;
    }
    if (AtEnd(reader)) return false;
  }
}
