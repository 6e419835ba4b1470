// The line reader: a view of the buffer where a line stands whole in it must
// read exactly as the copying reader, across block edges too.
#include "util/textio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "calls.h"
#include "test_support.h"

namespace {

struct Line {
  std::string text;
  bool at_end = false;
};

std::vector<Line> ReadAll(const std::string& name, bool view, size_t capacity) {
  TestDisk disk;
  TextReader reader;
  EXPECT_EQ(OpenReader(disk, name, reader), platform::kOk);
  std::vector<Line> lines;
  std::string scratch;
  do {
    Line line;
    if (view) {
      line.text = std::string(ReadLineView(reader, scratch, capacity));
    } else {
      ReadLine(reader, line.text, capacity);
    }
    line.at_end = AtEnd(reader);
    lines.push_back(line);
  } while (!lines.back().at_end && lines.size() < 100000);
  return lines;
}

// Lines of every length up to 300 with every line end, over several blocks.
std::string MixedLines() {
  const char* const ends[] = {"\r\n", "\r", "\n", "\n\r"};
  std::string text;
  uint32_t seed = 7;
  while (text.size() < 4 * kTextBufferSize) {
    seed = seed * 1103515245 + 12345;
    text += std::string(seed >> 8 & 0xFF, static_cast<char>('A' + seed % 26));
    text += ends[seed >> 20 & 3];
  }
  return text;
}

TEST(ReadLineView, ReadsAsReadLineDoes) {
  TempDir dir;
  const std::string block_edge(kTextBufferSize - 1, 'x');
  struct Case {
    const char* what;
    std::string bytes;
  } const cases[] = {
      {"mixed lines over several blocks", MixedLines()},
      {"CR last in a block, LF first in the next", block_edge + "\r\nNEXT\r\n"},
      {"CR last in a block, no LF after it", block_edge + "\rNEXT"},
      {"a line across the block edge", std::string(kTextBufferSize - 5, 'y') + "\r\n" + std::string(40, 'z') + "\r\n"},
      {"a line longer than a block", std::string(3 * kTextBufferSize, 'w') + "\r\nLAST"},
      {"Ctrl-Z right at the block edge", block_edge + "\r\x1A" "AFTER"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "FILES.3", c.bytes);
    for (const size_t capacity : {size_t{0}, size_t{70}, size_t{255}, kTextBufferSize * 4}) {
      const std::vector<Line> copied = ReadAll(dir / "FILES.3", false, capacity);
      const std::vector<Line> viewed = ReadAll(dir / "FILES.3", true, capacity);
      ASSERT_EQ(viewed.size(), copied.size()) << "capacity " << capacity;
      for (size_t i = 0; i < copied.size(); ++i) {
        ASSERT_EQ(viewed[i].text, copied[i].text) << "line " << i + 1 << ", capacity " << capacity;
        ASSERT_EQ(viewed[i].at_end, copied[i].at_end) << "line " << i + 1 << ", capacity " << capacity;
      }
    }
  }
}

// A read that fails ends the file there with its error number; the lines of
// the blocks read before it stay. A read the system interrupted is made again.
TEST(TextReader, AFailedReadEndsTheFileThere) {
  TempDir dir;
  const std::string first(kTextBufferSize - 2, 'A');  // with its CR LF, the whole first block
  WriteFile(dir / "FILES.3", first + "\r\nSECOND\r\n");
  struct Case {
    const char* what;
    int error, first_failed, failures;
    std::vector<std::string> lines;
    int reader_error;
  } const cases[] = {
      {"the first read", EIO, 1, 1, {""}, platform::kReadFault},
      {"the second read", EIO, 2, 1, {first}, platform::kReadFault},
      {"an interrupted read", EINTR, 1, 1, {first, "SECOND"}, 0},
      {"interrupted reads in a row", EINTR, 2, 5, {first, "SECOND"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDisk disk;
    TextReader reader;
    std::vector<std::string> lines;
    {
      const Interposer fail(FailReadsOf("FILES.3", c.error, c.first_failed, c.failures));
      ASSERT_EQ(OpenReader(disk, dir / "FILES.3", reader), platform::kOk);
      do {
        lines.emplace_back();
        ReadLine(reader, lines.back(), kTextBufferSize);
      } while (!AtEnd(reader) && lines.size() < 10);
    }
    EXPECT_TRUE(lines == c.lines) << lines.size() << " lines, the first of " << lines[0].size() << " bytes";
    EXPECT_EQ(reader.error, c.reader_error);
    EXPECT_TRUE(AtEnd(reader)) << "the reader stays at its end";
  }
}

}  // namespace
