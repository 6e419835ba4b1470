// The line reader: a line read in pieces, views of the buffer, must read
// exactly as the copying reader, across block edges too.
#include "util/textio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "calls.h"
#include "test_support.h"

namespace {

struct Line {
  std::string text;
  bool at_end = false;
};

// Every line of a file, copied whole or joined from its pieces; `pieces`
// counts the pieces of the longest line.
std::vector<Line> ReadAll(const std::string& name, bool in_pieces, size_t* pieces = nullptr) {
  TestDisk disk;
  TextReader reader;
  EXPECT_EQ(OpenReader(disk, name, reader), platform::kOk);
  std::vector<Line> lines;
  size_t longest = 0;
  do {
    Line line;
    if (in_pieces) {
      size_t count = 0;
      for (LinePiece piece{};;) {
        piece = ReadLinePiece(reader);
        EXPECT_LE(piece.bytes.size(), kTextBufferSize);
        line.text.append(piece.bytes);
        ++count;
        if (piece.last) break;
      }
      if (pieces != nullptr && line.text.size() >= longest) *pieces = count;
      longest = std::max(longest, line.text.size());
    } else {
      ReadLine(reader, line.text, SIZE_MAX);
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

TEST(ReadLinePiece, ReadsAsReadLineDoes) {
  TempDir dir;
  const std::string block_edge(kTextBufferSize - 1, 'x');
  struct Case {
    const char* what;
    std::string bytes;
    size_t pieces;  // of the longest line (the last of them when several are as long)
  } const cases[] = {
      {"mixed lines over several blocks", MixedLines(), 1},
      {"CR last in a block, LF first in the next", block_edge + "\r\nNEXT\r\n", 2},
      {"CR last in a block, no LF after it", block_edge + "\rNEXT", 2},
      {"a line across the block edge",
       std::string(kTextBufferSize - 5, 'y') + "\r\n" + std::string(40, 'z') + "\r\n", 1},
      {"a line of the whole block", std::string(kTextBufferSize - 2, 'v') + "\r\nLAST", 1},
      {"a line longer than a block", std::string(3 * kTextBufferSize, 'w') + "\r\nLAST", 4},
      {"Ctrl-Z right at the block edge", block_edge + "\r\x1A" "AFTER", 2},
      {"empty", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(dir / "FILES.3", c.bytes);
    const std::vector<Line> copied = ReadAll(dir / "FILES.3", false);
    size_t pieces = 0;
    const std::vector<Line> joined = ReadAll(dir / "FILES.3", true, &pieces);
    ASSERT_EQ(joined.size(), copied.size());
    for (size_t i = 0; i < copied.size(); ++i) {
      ASSERT_EQ(joined[i].text, copied[i].text) << "line " << i + 1;
      ASSERT_EQ(joined[i].at_end, copied[i].at_end) << "line " << i + 1;
    }
    EXPECT_EQ(pieces, c.pieces);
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
    platform::DosError reader_error;
  } const cases[] = {
      {"the first read", EIO, 1, 1, {""}, platform::kReadFault},
      {"the second read", EIO, 2, 1, {first}, platform::kReadFault},
      {"an interrupted read", EINTR, 1, 1, {first, "SECOND"}, platform::kOk},
      {"interrupted reads in a row", EINTR, 2, 5, {first, "SECOND"}, platform::kOk},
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
    EXPECT_EQ(ReadError(reader), c.reader_error);
    EXPECT_TRUE(AtEnd(reader)) << "the reader stays at its end";
  }
}

}  // namespace
