// The fast paths of the list stage, fed plain buffers and held to the models
// of the board's formats (models.h), never to what the code itself took: the
// plain lines of a FILES list placed as cells straight from the read window,
// the plain lines of a SIZE file summed straight from it, and the bits of a
// block that both walk.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "expected_list.h"
#include "list/list_text.h"
#include "list/sizes.h"
#include "list/upload_list.h"
#include "models.h"
#include "settings/config.h"
#include "util/scan.h"
#include "util/textio.h"

namespace {

Config Colours() {
  Config c;
  c.Klor1 = "@X0B";
  c.Klor2 = "@X09";
  c.Klor3 = "@X0F";
  c.Klor4 = "@X01";
  c.Klor5 = "@X0E";
  return c;
}

std::string PieceText(const FramePiece& piece) {
  return piece.size <= sizeof piece.bytes ? std::string(piece.bytes, piece.size) : piece.text;
}

// The cells of these bare names from place `column` of a row on, by the
// model of the name rule, but for those `shown` spells out.
std::string ModelCells(const BoxFrame& frame, const std::vector<std::string>& names, size_t column,
                       std::string_view shown = {}) {
  std::string cells;
  for (const std::string& name : names) {
    const CellFrame& cell = frame.cells[column];
    const std::string in_cell = &name == &names.back() && !shown.empty() ? std::string(shown) : InCell(name);
    cells += PieceText(cell.open) + in_cell + PieceText(cell.close);
    column = (column + 1) % kCellsPerRow;
  }
  return cells;
}

// One run of cells over `input` into an output of `room` bytes.
struct Placed {
  CellRun run;
  std::string written;
};

Placed RunOver(std::string_view input, const BoxFrame& frame, size_t column, size_t room = kTextBufferSize) {
  std::vector<char> output(room);
  Placed placed;
  placed.run = PutCellRun(input, output, frame, column);
  EXPECT_LE(placed.run.written, room);
  placed.written.assign(output.data(), placed.run.written);
  return placed;
}

// A plain upload line of a name of `length` characters and the given end.
std::string PlainLine(size_t length, std::string_view end, char letter = 'a') {
  return "C:\\UP\\" + std::string(length, letter) + std::string(end);
}

// Single lines and their verdict: taken straight from the window, or left
// to the general reading (which the records' tests hold to the same model).
// Each stands behind plain lines that put it at every place of a block, with
// bytes behind it that no run takes.
TEST(PutCellRun, EachLineIsTakenOrLeftToTheGeneralReading) {
  struct Case {
    std::string line;
    bool taken;
    std::string shown = {};  // the cell's name where the model of code page 437 names does not show it
  } const cases[] = {
      {"C:\\PCB\\UPLOAD\\GAME.ZIP\r\n", true},
      {"C:\\UP\\name.zip\n", true},
      {"C:\\UP\\SHORT\r", true},  // a CR with more behind it
      {"C:/UP/B.ZIP\r\n", true},
      {"C:\\UP/MIX\\C.ZIP\r\n", true},
      {"\\\\SERVER\\SHARE\\F.ZIP\r\n", true},
      {"C:\\UP\\A@X1F.ZIP\r\n", true},
      {"C:\\UP\\A@x1fB.ZIP\r\n", true},
      {"C:\\UP\\\x7F\x01\xE1.ZIP\r\n", true},
      {"C:\\UP\\TAB\tNAME\r\n", true},  // a tab is no stop
      {PlainLine(12, "\r\n"), true},
      {"C:\\UP\\m\xC3\xBCsic.mod\r\n", true, "   M\x9ASIC.MOD"},  // UTF-8 of up to 12 bytes: one place
      {"C:\\UP\\\x81\x94\x9A.ZIP\r\n", true},  // CP437 letters
      {PlainLine(13, "\r\n"), false},               // more than one place: the layout of the general reading
      {PlainLine(16, "\r\n"), false},
      {PlainLine(kNameCapacity, "\r\n"), false},
      {"C:\\" + std::string(70, 'D') + "\\X\r\n", true},  // across a block
      {"C:\\" + std::string(130, 'D') + "\\Y\n", true},
      {"GAME.ZIP\r\n", false},                        // no separator
      {"C:GAME.ZIP\r\n", false},                      // a drive only
      {"C:\\UP\\\r\n", false},                        // no name
      {"C:\\UP\\BLANK \r\n", false},                  // its last byte no visible one
      {"C:\\UP\\   \r\n", false},                     // blanks only: no upload
      {"\r\n", false},
      {" \r\n", false},
      {"C:\\UP\\Z\x1A\r\n", false},  // the end of the file
  };
  const BoxFrame frame = FrameBox(Colours());
  const std::string behind(100, 'x');
  for (const Case& c : cases) {
    for (size_t before = 0; before <= 70; ++before) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(c.line) << " behind " << before << " bytes");
      // Plain lines of one place, `before` bytes of them where that can be.
      std::string front;
      std::vector<std::string> names;
      for (size_t left = before; left >= 9;) {
        const size_t length = left >= 29 ? 20 : left <= 20 ? left : left - 9;
        front += PlainLine(length - 8, "\r\n", 'f');
        names.push_back(std::string(length - 8, 'f'));
        left -= length;
      }
      const Placed p = RunOver(front + c.line + behind, frame, 1);
      if (c.taken) names.push_back(ModelBareName(c.line.substr(0, c.line.find_first_of("\r\n"))));
      EXPECT_EQ(p.run.consumed, front.size() + (c.taken ? c.line.size() : 0));
      EXPECT_EQ(p.run.placed, names.size());
      EXPECT_EQ(p.written, ModelCells(frame, names, 1, c.taken ? c.shown : ""));
      EXPECT_EQ(p.run.column, (1 + names.size()) % kCellsPerRow);
    }
  }
}

// A CR last in the window may have its LF first in the next block: the line
// is left; with a byte behind it the line is taken.
TEST(PutCellRun, ACrLastInTheWindowIsLeft) {
  const BoxFrame frame = FrameBox(Colours());
  for (size_t before = 0; before <= 200; ++before) {
    std::string front;
    while (front.size() < before) front += PlainLine(1 + front.size() % kNameWidth, "\n");
    const std::string last = "C:\\UP\\LAST.ZIP\r";
    EXPECT_EQ(RunOver(front + last, frame, 0).run.consumed, front.size()) << before;
    EXPECT_EQ(RunOver(front + last + "\n", frame, 0).run.consumed, front.size() + last.size() + 1) << before;
  }
}

// A buffer of N plain lines places N cells, from every place of a row, with
// names of every length of one place and every line end: the last lines of
// the buffer too, right up to its end.
TEST(PutCellRun, ABufferOfNPlainLinesPlacesNCells) {
  const BoxFrame frame = FrameBox(Colours());
  const std::string_view ends[] = {"\r\n", "\n", "\r"};
  for (size_t n = 1; n <= 70; ++n) {
    for (size_t column = 0; column < kCellsPerRow; ++column) {
      std::string input;
      std::vector<std::string> names;
      for (size_t i = 0; i < n; ++i) {
        const size_t length = 1 + (i * 7 + n) % kNameWidth;
        // A CR last in the buffer would be left: the last line ends otherwise.
        const std::string_view end = i + 1 == n && (i + n) % 3 == 2 ? "\n" : ends[(i + n) % 3];
        input += PlainLine(length, end, static_cast<char>('a' + i % 26));
        names.push_back(std::string(length, static_cast<char>('a' + i % 26)));
      }
      SCOPED_TRACE(testing::Message() << n << " lines from place " << column);
      const Placed p = RunOver(input, frame, column);
      EXPECT_EQ(p.run.placed, n);
      EXPECT_EQ(p.run.consumed, input.size());
      EXPECT_EQ(p.written, ModelCells(frame, names, column));
      EXPECT_EQ(p.run.column, (column + n) % kCellsPerRow);
    }
  }
}

// A run stops where the output has too little room left for the widest cell,
// and the next run, with room again, goes on from there: together they place
// every cell once, in order.
TEST(PutCellRun, StopsWhereTheOutputHasNoRoomForACell) {
  const BoxFrame frame = FrameBox(Colours());
  std::string input;
  std::vector<std::string> names;
  for (size_t i = 0; i < 40; ++i) {
    input += PlainLine(1 + i % 12, "\r\n");
    names.push_back(std::string(1 + i % 12, 'a'));
  }
  for (const size_t spare : {size_t{0}, size_t{1}, size_t{30}, size_t{100}, size_t{1000}}) {
    SCOPED_TRACE(spare);
    const Placed first = RunOver(input, frame, 0, frame.widest + spare);
    EXPECT_GE(first.run.placed, 1u);
    EXPECT_LT(first.run.placed, names.size());
    const Placed rest = RunOver(std::string_view(input).substr(first.run.consumed), frame, first.run.column);
    EXPECT_EQ(first.run.placed + rest.run.placed, names.size());
    EXPECT_EQ(first.written + rest.written, ModelCells(frame, names, 0));
    EXPECT_EQ(RunOver(input, frame, 0, frame.widest - 1).run.placed, 0u);
  }
}

// A frame piece longer than 32 bytes is never written by the run: every
// line is left to the general reading.
TEST(PutCellRun, TakesNoLineWithAFramePieceLongerThan32Bytes) {
  Config config = Colours();
  config.Klor1 = std::string(30, 'k');
  const BoxFrame frame = FrameBox(config);
  ASSERT_FALSE(frame.short_pieces);
  EXPECT_EQ(RunOver(PlainLine(8, "\r\n") + PlainLine(8, "\r\n"), frame, 0).run.consumed, 0u);
}

// A total of the model's 128 bits.
SizeTotal TotalOfModel(Wide value) {
  return {static_cast<uint64_t>(value), static_cast<int64_t>(value >> 64)};
}

// What the fast sum takes of `text`, line by line for clarity: every line
// of 1 to 16 digits that has its line end whole in the text (a CR last in
// it has not: its LF may come next), and the empty lines in front of one,
// up to the first line of another kind.
size_t PlainSizeLines(std::string_view text) {
  size_t taken = 0;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    const size_t digits = end - at;
    if (end == text.size() || (text[end] != '\r' && text[end] != '\n') || digits > 16) break;
    if (text[end] == '\r' && end + 1 == text.size()) break;
    at = end + (text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    if (digits > 0) taken = at;
  }
  return taken;
}

// Runs of sizes of one to twenty digits, the largest of each length and
// ordinary ones, in every line end, many enough to fill the lanes of short
// numbers past their limit, behind plain lines of zeros that put them at
// every offset around the blocks. Up to 16 digits every line is summed
// straight from the window; a longer one is left, with all after it.
TEST(SumPlainSizes, RunsOfEveryLengthAndLineEndAtEveryOffset) {
  const std::string_view ends[] = {"\n", "\r", "\r\n"};
  for (size_t digits = 1; digits <= 20; ++digits) {
    for (const bool nines : {true, false}) {
      std::string number;
      for (size_t d = 0; d < digits; ++d) number += nines ? '9' : static_cast<char>('1' + (d * 3 + digits) % 9);
      for (const std::string_view end : ends) {
        for (const size_t count : {size_t{1}, size_t{2}, size_t{27}, size_t{28}, size_t{29}, size_t{33}, size_t{37},
                                   size_t{64}, size_t{1000}}) {
          std::string run;
          for (size_t i = 0; i < count; ++i) run += number + std::string(end);
          for (size_t before = 0; before <= (count == 1000 ? 3 : 80); ++before) {
            // Zeros of one to nine digits, each with its LF, `before` bytes
            // in all; one byte alone is an empty line in front.
            std::string front = before % 2 == 1 && before < 10 ? "\n" : "";
            while (before - front.size() >= 12) front += "000000000\n";
            while (front.size() < before) front += std::string(std::min<size_t>(9, before - front.size() - 1), '0') + "\n";
            const std::string text = front + run;
            SCOPED_TRACE(testing::Message() << count << " x " << digits << " digits, " << (nines ? "nines" : "mixed")
                                            << ", end " << testing::PrintToString(std::string(end)) << ", behind "
                                            << before << " bytes");
            SizeTotal total;
            const size_t taken = SumPlainSizes(text, total);
            ASSERT_EQ(taken, PlainSizeLines(text));
            if (digits <= 16 && end != "\r") {
              ASSERT_EQ(taken, text.size()) << "a buffer of plain lines is taken whole";
            }
            ASSERT_EQ(total, TotalOfModel(ModelSizeTotal(std::string_view(text).substr(0, taken))));
          }
        }
      }
    }
  }
}

// A window cut anywhere, as the read block cuts a file: the lines summed
// are the whole lines before the cut, and their total is the model's.
TEST(SumPlainSizes, AWindowCutAnywhereTakesTheWholeLinesBeforeIt) {
  std::string text;
  for (int i = 0; text.size() < 400; ++i)
    text += std::to_string(i * 7919 % 100000000) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
  for (size_t cut = 0; cut <= text.size(); ++cut) {
    SCOPED_TRACE(cut);
    const std::string window = text.substr(0, cut);
    SizeTotal total;
    const size_t taken = SumPlainSizes(window, total);
    ASSERT_EQ(taken, PlainSizeLines(window));
    ASSERT_EQ(total, TotalOfModel(ModelSizeTotal(window.substr(0, taken))));
  }
}

// The bits of a block, by vectors where there are any, are those of its
// bytes: every byte value at every place.
TEST(LineBitsAt, EveryByteAtEveryPlaceAsItIs) {
  char block[kBlockBytes];
  for (int value = 0; value < 256; ++value) {
    for (int at = 0; at < kBlockBytes; ++at) {
      for (int i = 0; i < kBlockBytes; ++i) block[i] = "ab\\/\r\n\t\x1A"[(i * 5 + value) % 8];
      block[at] = static_cast<char>(value);
      uint64_t low = 0, separators = 0;
      for (int i = 0; i < kBlockBytes; ++i) {
        const auto c = static_cast<unsigned char>(block[i]);
        if (c <= 0x1A) low |= uint64_t{1} << i;
        if (c == '\\' || c == '/') separators |= uint64_t{1} << i;
      }
      const LineBits bits = LineBitsAt(block);
      ASSERT_EQ(bits.low, low) << "byte " << value << " at " << at;
      ASSERT_EQ(bits.separators, separators) << "byte " << value << " at " << at;
    }
  }
}

// The scan of one line finds its first stop and its name's start as the
// model cuts them, for lines of every length around the blocks, with a
// separator at every place and every kind of stop or none.
TEST(ScanLine, TheStopAndTheNameAsTheModelCutsThem) {
  for (size_t length = 0; length <= 2 * kBlockBytes + 20; ++length) {
    for (size_t separator = 0; separator <= length; ++separator) {
      for (const std::string_view stop : {"\r", "\n", "\x1A", ""}) {
        std::string line(length, 'n');
        line[length / 3] = '\t';  // a control byte that is no stop
        if (separator < length) line[separator] = separator % 2 ? '/' : '\\';
        const std::string text = line + std::string(stop) + "\\after";
        const LineScan scan = ScanLine(text.data(), text.data() + text.size());
        const size_t expected_stop = stop.empty() ? text.size() : length;
        ASSERT_EQ(static_cast<size_t>(scan.stop - text.data()), expected_stop) << length << ", " << separator;
        const std::string_view cut(text.data(), expected_stop);
        ASSERT_EQ(std::string(scan.name_start, scan.stop), ModelExtractName(std::string(cut).insert(0, "x:")))
            << length << ", " << separator;
      }
    }
  }
}

}  // namespace
