#include "list/records.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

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

void MakeEntry(std::string_view line, const Config& config, UploadRecord& record) {
  const std::string_view name = ExtractName(line);
  const size_t pad = name.size() < kNameWidth ? kNameWidth - name.size() : 0;
  std::string& display = record.DisplayName;
  display.resize(pad + name.size());
  std::memset(display.data(), ' ', pad);
  char* upper = display.data() + pad;
  const char* from = name.data();
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = from[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  }
  const std::string& k1 = config.Klor1;
  const std::string& k3 = config.Klor3;
  std::string& entry = record.Entry;
  entry.resize(2 * k1.size() + k3.size() + display.size() + 2);
  char* out = entry.data();
  auto put = [&out](std::string_view piece) {
    std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  };
  put(k1);
  put("[");
  put(k3);
  put(display);
  put(k1);
  put("]");
}

void ReadRecord(TextReader& reader, const Config& config, uint64_t& lines_done, std::string& line,
                UploadRecord& record) {
  ++lines_done;
  MakeEntry(ReadLineView(reader, line, kFilesLineCapacity), config, record);
  record.IsLast = AtEnd(reader);
}
