// The run of plain cells (layout.h): the same work two ways, with 16-byte
// vectors (SSE2; without it no line is plain) and, where the processor has
// them, with 32-byte ones (AVX2).
#include "list/layout.h"

#include <bit>
#include <cstdint>
#include <cstring>

#if UPLOADS_WIDE
#include <immintrin.h>
#endif

namespace {

// Where a run of plain cells stands: the next line in the read buffer, the
// end of the list in the writer's buffer, and the last cell's name length.
struct PlainRun {
  const char* line;
  char* out;
  size_t last_name;
};

// One plain cell in place kCell of its row; false when it is not done here.
template <int kCell>
[[gnu::always_inline]] inline bool PutPlainCell(PlainRun& run, const ListBox& box, const char* line_limit,
                                                const char* out_limit) {
  if (run.line > line_limit || run.out >= out_limit) return false;
  UploadName name;
  const size_t taken = CutPlainLine(run.line, name.bytes);
  if (taken == 0) return false;
  name.spare = true;
  char* out = PutPiece(run.out, box.open[kCell]);
  out = PutShownName(out, name);
  run.out = PutPiece(out, box.close[kCell]);
  run.line += taken;
  run.last_name = name.bytes.size();
  return true;
}

// Straight from the read buffer into the writer's when the longest cell
// fits: no Entry, no copy of it. The reader's place and the writer's are
// held here for the whole run of lines, not in the records, and the four
// places of a row are written out one after the other, each with its own
// pieces of the frame. On the 1,000,000-upload board of scripts/bench.sh a
// cell took 113 instructions so, against 143 with a call per upload that read
// its line and one that wrote its cell, each going through the records.
uint64_t PutPlainCellsNarrow(TextReader& files, ListBox& box) {
  TextWriter& w = box.writer;
  if (box.most >= w.buffer.size() || files.len - files.pos < kPlainLineLook) return 0;
  const char* const data = files.buffer.data();
  char* const first = w.buffer.data();
  const char* const line_limit = data + files.len - kPlainLineLook;  // the last line start looked at
  const char* const out_limit = first + (w.buffer.size() - box.most);  // a cell starts before this
  PlainRun run{data + files.pos, first + w.used, box.last_name};
  int column = box.column;
  uint64_t placed = 0;
  for (;;) {
    switch (column) {
      case 0:
        if (!PutPlainCell<1>(run, box, line_limit, out_limit)) goto done;
        column = 1;
        ++placed;
        [[fallthrough]];
      case 1:
        if (!PutPlainCell<2>(run, box, line_limit, out_limit)) goto done;
        column = 2;
        ++placed;
        [[fallthrough]];
      case 2:
        if (!PutPlainCell<3>(run, box, line_limit, out_limit)) goto done;
        column = 3;
        ++placed;
        [[fallthrough]];
      default:
        if (!PutPlainCell<4>(run, box, line_limit, out_limit)) goto done;
        column = 0;
        ++placed;
    }
  }
done:
  files.pos = static_cast<size_t>(run.line - data);
  w.used = static_cast<size_t>(run.out - first);
  box.column = column;
  box.last_name = run.last_name;
  return placed;
}

#if UPLOADS_WIDE
// The same with AVX2, BMI1 and BMI2 for this function alone: one 32-byte
// look for the line end and the separators, three-operand instructions, a
// frame piece in one move. On the 1,000,000-upload board of
// scripts/bench.sh a cell took 82 instructions so, against 113 with SSE2,
// and the run 1.11 times the C reference against 1.13. Written out in one
// function, without the helpers of the 16-byte way: a helper (or a lambda)
// without this function's instruction set cannot use its instructions.
UPLOADS_WIDE_TARGET uint64_t PutPlainCellsWide(TextReader& files, ListBox& box) {
  TextWriter& w = box.writer;
  if (box.most >= w.buffer.size() || files.len - files.pos < kPlainLineLook) return 0;
  const char* const data = files.buffer.data();
  char* const first = w.buffer.data();
  const char* const line_limit = data + files.len - kPlainLineLook;
  const char* const out_limit = first + (w.buffer.size() - box.most);
  const char* line = data + files.pos;
  char* out = first + w.used;
  size_t last_name = box.last_name;
  unsigned column = static_cast<unsigned>(box.column);
  uint64_t placed = 0;
  __m256i moved = _mm256_set1_epi8(-128);
  __m256i below_stop = _mm256_set1_epi8(kCtrlZ + 1 - 128);
  __m256i backslash = _mm256_set1_epi8('\\');
  __m256i slash = _mm256_set1_epi8('/');
  __m128i from_a = _mm_set1_epi8(0x1F), below_z = _mm_set1_epi8(-102);
  __m128i below_blank = _mm_set1_epi8(-96), del = _mm_set1_epi8(0x7F), at = _mm_set1_epi8('@');
  __m128i blanks = _mm_set1_epi8(' ');
  // Made opaque, so that they stay in registers (or one load away) rather
  // than being built anew for every cell: 3 instructions each.
  __asm__("" : "+x"(moved), "+x"(below_stop), "+x"(backslash), "+x"(slash));
  __asm__("" : "+x"(from_a), "+x"(below_z), "+x"(below_blank), "+x"(del), "+x"(at), "+x"(blanks));
  while (line <= line_limit && out < out_limit) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
    // Every byte up to Ctrl-Z stops the look, as CutPlainLine has it.
    const auto stops = static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpgt_epi8(below_stop, _mm256_xor_si256(v, moved))));
    const auto separators = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(v, backslash), _mm256_cmpeq_epi8(v, slash))));
    const uint32_t before = separators & (stops - 1) & ~stops;  // the separators in front of the first stop
    if (stops == 0 || before == 0) break;
    const auto end = static_cast<unsigned>(std::countr_zero(stops));
    const auto start = static_cast<unsigned>(std::countl_zero(before) ^ 31) + 1;  // one past the highest bit
    // The stop is a byte up to 0x1A: one test of a bit tells CR and LF.
    const auto stop = static_cast<unsigned char>(line[end]);
    constexpr uint32_t kLineEnds = 1u << '\r' | 1u << '\n';
    if (start == end || ((kLineEnds >> stop) & 1) == 0 || static_cast<unsigned char>(line[end - 1]) <= 0x20) break;
    const size_t n = end - start;
    const char* const name = line + start;

    const unsigned cell = column + 1;
    column = cell & 3;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(box.open[cell].bytes)));
    out += box.open[cell].size;
    if (n <= 16) {
      // As PutShownName: a-z moved to -128 to -103, 0x00 to 0x1F to -128 to -97.
      const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name));
      const __m128i lower = _mm_cmplt_epi8(_mm_add_epi8(u, from_a), below_z);
      const __m128i control = _mm_cmplt_epi8(_mm_xor_si128(u, _mm256_castsi256_si128(moved)), below_blank);
      const __m128i suspect = _mm_or_si128(control, _mm_or_si128(_mm_cmpeq_epi8(u, del), _mm_cmpeq_epi8(u, at)));
      if (_bzhi_u32(static_cast<uint32_t>(_mm_movemask_epi8(suspect)), static_cast<unsigned>(n)) != 0) {
        out = PutShownNameByWords(out, std::string_view(name, n));
      } else {
        // The blanks always, the name over them: no branch on the name's length.
        const size_t shown = n > kNameWidth ? n : kNameWidth;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), blanks);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + shown - n), _mm_xor_si128(u, _mm_and_si128(lower, blanks)));
        out += shown;
      }
    } else {
      out = PutShownNameByWords(out, std::string_view(name, n));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(box.close[cell].bytes)));
    out += box.close[cell].size;

    uint16_t two;
    std::memcpy(&two, line + end, sizeof two);
    line += end + 1 + (two == ('\r' | '\n' << 8));
    last_name = n;
    ++placed;
  }
  files.pos = static_cast<size_t>(line - data);
  w.used = static_cast<size_t>(out - first);
  box.column = static_cast<int>(column);
  box.last_name = last_name;
  return placed;
}

#endif

}  // namespace

uint64_t PutPlainCells(TextReader& files, ListBox& box, Vectors vectors) {
#if UPLOADS_WIDE
  if (vectors == Vectors::kWide) return PutPlainCellsWide(files, box);
#endif
  static_cast<void>(vectors);
  return PutPlainCellsNarrow(files, box);
}
