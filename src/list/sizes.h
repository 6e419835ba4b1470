// The size total: SIZE.<n> summed, grouped by thousands for the total line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "util/ending.h"
#include "util/textio.h"

// A sum of 64-bit sizes that never wraps: a 128-bit two's-complement value,
// high * 2^64 + low. A file would need 2^63 lines to fill it.
struct SizeTotal {
  uint64_t low = 0;
  int64_t high = 0;
  bool operator==(const SizeTotal&) const = default;
};

// Adds one size to the total.
inline void Add(SizeTotal& total, int64_t value) {
  const uint64_t bits = static_cast<uint64_t>(value);
  total.low += bits;
  // The carry out of the low word, and the sign of the value spread over the high one.
  total.high += static_cast<int64_t>(total.low < bits) - static_cast<int64_t>(value < 0);
}

// Adds one total to another.
inline void Add(SizeTotal& total, const SizeTotal& more) {
  total.low += more.low;
  total.high += more.high + static_cast<int64_t>(total.low < more.low);
}

// A total of one value.
inline SizeTotal TotalOf(int64_t value) {
  SizeTotal total;
  Add(total, value);
  return total;
}

// Sums the first word of every line of the named work file into `total`. A
// word that is no number adds 0; a missing file, or a directory, FIFO or
// device in its place, sums to 0. A file this user may not read (or a link
// the rules of platform::OpenInput refuse) ends the run at the open, a
// failed read at the read.
[[nodiscard]] Outcome ReadSizeTotal(platform::Disk& disk, std::string_view name, SizeTotal& total);

// Sums the lines at the start of `window` that hold nothing but a plain
// number of up to 16 digits and their line end (CR LF, CR or LF), as the
// board writes them, into `total`. Returns the bytes of the lines it took:
// every such line that stands whole in the window, up to the first line of
// another kind, which is left to the general reading.
size_t SumPlainSizes(std::string_view window, SizeTotal& total);

// The size a line of SIZE.<n> gives: its first word as a number, blanks and
// tabs in front passed over; empty where the word is no number, the line is
// empty or the file has ended. Takes the line and its line end.
std::optional<int64_t> ReadSizeLine(TextReader& reader);

// The decimal digits in groups of three, joined by "."; the sign in front.
std::string FormatThousands(const SizeTotal& value);
// The same for a value of 64 bits.
std::string FormatThousands(int64_t value);

// The columns the total takes in the total line, at the least.
inline constexpr size_t kTotalColumns = 10;
// FormatThousands right-aligned in kTotalColumns; a longer text stands whole.
std::string SizeText(const SizeTotal& total);
