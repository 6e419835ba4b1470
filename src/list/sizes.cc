#include "list/sizes.h"

#include "util/files.h"
#include "util/number.h"
#include "util/textio.h"

namespace {

bool IsBlank(int c) { return c >= 0 && c <= 0x20 && c != kCtrlZ; }

// The next word of the file as a number; 0 at the end of the file or for a
// word that is no number.
int64_t ReadOneSize(TextReader& r) {
  int c = Peek(r);
  while (IsBlank(c)) {
    Take(r);
    c = Peek(r);
  }
  if (c < 0 || c == kCtrlZ) return 0;
  NumberScan scan;
  while (c > 0x20) {
    Feed(scan, static_cast<char>(c));
    Take(r);
    c = Peek(r);
  }
  return Finish(scan, INT64_MIN, INT64_MAX).value_or(0);
}

// Passes the rest of the line and its line end (CR, CR LF or LF).
void SkipLine(TextReader& r) {
  for (int c = Peek(r); c >= 0 && c != kCtrlZ; c = Peek(r)) {
    Take(r);
    if (c == '\n') return;
    if (c == '\r') {
      if (Peek(r) == '\n') Take(r);
      return;
    }
  }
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
