#include "list/sizes.h"

#include "util/files.h"
#include "util/number.h"
#include "util/textio.h"

namespace {

bool IsBlank(int c) { return c >= 0 && c <= 0x20 && c != kCtrlZ; }

// The next word of the file as a number; 0 at the end of the file or for a
// word that is no number. The word is fed to the scan block by block, so a
// word of any length costs no memory.
int64_t ReadOneSize(TextReader& r) {
  int c = Peek(r);
  while (IsBlank(c)) {
    Take(r);
    c = Peek(r);
  }
  if (c < 0 || c == kCtrlZ) return 0;
  // Nearly every word is a few plain digits within the buffer: up to 18
  // digits cannot overflow, so they need no scan.
  const char* data = r.buffer.data();
  const char* end = data + r.len;
  const char* word = data + r.pos;
  const char* limit = end - word > 18 ? word + 18 : end;
  const char* p = word;
  int64_t value = 0;
  for (; p < limit && static_cast<unsigned char>(*p - '0') < 10; ++p) value = value * 10 + (*p - '0');
  if (p > word && p < end && static_cast<unsigned char>(*p) <= 0x20) {
    r.pos = static_cast<size_t>(p - data);
    return value;
  }
  NumberScan scan;
  do {
    const char* data = r.buffer.data();
    size_t i = r.pos;
    while (i < r.len && static_cast<unsigned char>(data[i]) > 0x20) ++i;
    Feed(scan, std::string_view(data + r.pos, i - r.pos));
    r.pos = i;
  } while (r.pos == r.len && Refill(r));
  return Finish(scan, INT64_MIN, INT64_MAX).value_or(0);
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
  if (b > 0 && a > INT64_MAX - b) return INT64_MAX;
  if (b < 0 && a < INT64_MIN - b) return INT64_MIN;
  return a + b;
}

}  // namespace

int64_t ReadSizeTotal(platform::Disk& disk, std::string_view name) {
  if (!FileReadable(disk, name)) return 0;
  TextReader reader;
  if (OpenReader(disk, name, reader) != platform::kOk) return 0;
  int64_t total = 0;
  do {
    total = SaturatingAdd(total, ReadOneSize(reader));
    SkipLine(reader);
  } while (!AtEnd(reader));
  platform::Close(reader.file);
  return total;
}

std::string FormatThousands(int64_t value) {
  char buffer[24];
  std::string_view digits = DecimalText(value, buffer);
  std::string text;
  if (digits[0] == '-') {
    text += '-';
    digits.remove_prefix(1);
  }
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += '.';
    text += digits[i];
  }
  return text;
}

std::string SizeText(int64_t total) {
  std::string text = FormatThousands(total);
  if (text.size() < 10) text.insert(0, 10 - text.size(), ' ');
  return text;
}
