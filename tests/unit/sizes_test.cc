// The size total: SIZE.<n> summed from real files, and the grouped text of
// the total line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "calls.h"
#include "list/sizes.h"
#include "platform/platform.h"
#include "test_support.h"
#include "util/textio.h"

namespace {

TEST(FormatThousands, GroupsDigitsOnlyWithTheSignInFront) {
  struct Case {
    int64_t value;
    std::string text;
  } const cases[] = {
      {0, "0"},
      {7, "7"},
      {999, "999"},
      {1000, "1.000"},
      {123456, "123.456"},
      {1234567, "1.234.567"},
      {12345678, "12.345.678"},
      {123456789, "123.456.789"},
      {1000000000, "1.000.000.000"},
      {1234567890, "1.234.567.890"},
      {-1, "-1"},
      {-999, "-999"},
      {-1234, "-1.234"},
      {-123456, "-123.456"},
      {-1234567, "-1.234.567"},
      {INT64_MAX, "9.223.372.036.854.775.807"},
      {INT64_MIN, "-9.223.372.036.854.775.808"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.value), c.text) << c.value;
}

TEST(SizeText, RightAlignedInTenAndALongerTextStandsWhole) {
  struct Case {
    int64_t value;
    std::string text;
  } const cases[] = {
      {0, "         0"},
      {999, "       999"},
      {1000, "     1.000"},
      {123456, "   123.456"},
      {1234567, " 1.234.567"},
      {12345678, "12.345.678"},
      {123456789, "123.456.789"},
      {1234567890, "1.234.567.890"},
      {-1234, "    -1.234"},
  };
  for (const Case& c : cases) EXPECT_EQ(SizeText(c.value), c.text) << c.value;
}

TEST(ReadSizeTotal, SumsTheFirstWordOfEveryLine) {
  struct Case {
    const char* what;
    std::string size;
    int64_t total;
  } const cases[] = {
      {"empty line between", "100\r\n\r\n200\r\n", 300},
      {"further words ignored", "2048 and more words\r\n", 2048},
      {"second number on a line ignored", "100 200\r\n", 100},
      {"blanks and tabs in front", " \t 7\r\n\t\t8\r\n   \t", 15},
      {"signs", "+5\r\n10\r\n-5\r\n", 10},
      {"no line end on the last", "100\r\n200", 300},
      {"unreadable line adds 0, summing goes on", "100\r\n1.024\r\n20\r\n3\r\n", 123},
      {"comma, unit, lone sign, letters", "1,024\r\n12KB\r\n+\r\n-\r\nabc\r\n1\r\n", 1},
      {"Ctrl-Z ends the file", "100\r\n\x1A" "200\r\n", 100},
      {"Ctrl-Z ends a word", "100\x1A" "200\r\n", 100},
      {"Ctrl-Z first", "\x1A" "100\r\n", 0},
      {"empty file", "", 0},
      {"blank lines only", "\r\n \r\n\t\r\n", 0},
      {"LF alone ends a line", "100\n200\n300\n", 600},
      {"CR alone ends a line", "100\r200\r", 300},
      {"hexadecimal", "$1F\r\n$ff\r\n", 286},
      {"hexadecimal is 32-bit two's complement", "$FFFFFFFF\r\n10\r\n", 9},
      {"more than 32 bits of hexadecimal is no number", "$100000000\r\n10\r\n", 10},
      {"above 32 bits", "5000000000\r\n1\r\n", 5000000001},
      {"files over 2 GiB add up", "3000000000\r\n3000000000\r\n", 6000000000},
      {"largest decimal", "9223372036854775807\r\n", INT64_MAX},
      {"beyond int64 is no number", "9223372036854775808\r\n5\r\n", 5},
      {"sum beyond int64 saturates", "9223372036854775807\r\n9223372036854775807\r\n1\r\n", INT64_MAX},
      {"negative sum saturates", "-9223372036854775808\r\n-1\r\n", INT64_MIN},
      {"saturation holds", "9223372036854775807\r\n1\r\n-1\r\n", INT64_MAX - 1},
      {"CP437 bytes are a word", "\x82" "12\r\n4\r\n", 4},
  };
  // Each case alone, and behind plain lines of zeros of every length, which
  // are summed straight from the buffer and add nothing: the case must read
  // the same after them, saturation included.
  std::string zeros;
  for (size_t digits = 1; digits <= 18; ++digits)
    zeros += std::string(digits, '0') + (digits % 3 == 0 ? "\n" : digits % 3 == 1 ? "\r\n" : "\r");
  for (const Case& c : cases) {
    for (const bool behind : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (behind ? ", behind plain lines" : ""));
      TempDir dir;
      WriteFile(dir / "SIZE.3", behind ? zeros + c.size : c.size);
      TestDisk disk;
      EXPECT_EQ(ReadSizeTotal(disk, dir / "SIZE.3"), c.total);
    }
  }
}

TEST(ReadSizeTotal, LinesAcrossManyBlocksAddUp) {
  // Numbers written in one to 19 digits in all three line ends, long enough that
  // lines and line ends fall across the reader's block boundaries, and
  // a Ctrl-Z straight behind a line end at the close.
  std::string text;
  int64_t total = 0;
  for (int i = 0; text.size() < 300 * 1024; ++i) {
    const int digits = 1 + i % 19;
    std::string number(static_cast<size_t>(digits), '0');
    for (int d = 0; d < digits; ++d) number[static_cast<size_t>(d)] = static_cast<char>('0' + (i * 7 + d * 3) % 10);
    // Past 14 digits the number starts with zeros, so the sum stays in range.
    for (int d = 0; d < digits - 14; ++d) number[static_cast<size_t>(d)] = '0';
    text += number;
    text += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
    total += std::stoll(number);
  }
  text += "\x1A" "999\r\n";
  TempDir dir;
  WriteFile(dir / "SIZE.3", text);
  TestDisk disk;
  EXPECT_EQ(ReadSizeTotal(disk, dir / "SIZE.3"), total);
}

TEST(ReadSizeTotal, MissingOrUnusableFilesSumToZero) {
  // A FIFO must not be opened at all: a reader would wait for a writer forever.
  struct Case {
    const char* what;
    void (*make)(const std::string& size);
  } const cases[] = {
      {"no file", [](const std::string&) {}},
      {"a directory", [](const std::string& size) { std::filesystem::create_directory(size); }},
      {"a FIFO", [](const std::string& size) { mkfifo(size.c_str(), 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    c.make(dir / "SIZE.3");
    TestDisk disk;
    EXPECT_EQ(ReadSizeTotal(disk, dir / "SIZE.3"), 0);
  }
}

TEST(ReadSizeTotal, AReadOnlyFileIsSummed) {
  TempDir dir;
  WriteFile(dir / "SIZE.3", "100\r\n200\r\n");
  MakeReadOnly(dir / "SIZE.3");
  TestDisk disk;
  EXPECT_EQ(ReadSizeTotal(disk, dir / "SIZE.3"), 300);
}

TEST(ReadSizeTotal, NameInAnotherCaseIsFound) {
  TempDir dir;
  WriteFile(dir / "size.3", "42\r\n");
  TestDisk disk;
  EXPECT_EQ(ReadSizeTotal(disk, dir / "SIZE.3"), 42);
}

TEST(ReadSizeTotal, HexadecimalTakesOneToEightDigits) {
  TempDir dir;
  WriteFile(dir / "SIZE.3", "$000000001\r\n10\r\n");
  TestDisk disk;
  EXPECT_EQ(ReadSizeTotal(disk, dir / "SIZE.3"), 10);
}

// A SIZE.<n> that fails to read counts as ending where the failure struck:
// the lines before it are summed, no more; an interrupted read is made again.
TEST(ReadSizeTotal, AFailedReadEndsTheSumThere) {
  TempDir dir;
  // "100" and a line that is no number fill the first block; "200" is in the second.
  const std::string first = "100\r\n" + std::string(kTextBufferSize - 7, 'x') + "\r\n";
  ASSERT_EQ(first.size(), kTextBufferSize);
  WriteFile(dir / "SIZE.3", first + "200\r\n");
  struct Case {
    const char* what;
    int error, first_failed;
    int64_t total;
  } const cases[] = {
      {"the first read", EIO, 1, 0},
      {"the second read", EIO, 2, 100},
      {"an interrupted read", EINTR, 1, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestDisk disk;
    const Interposer fail(FailReadsOf("SIZE.3", c.error, c.first_failed, 1));
    EXPECT_EQ(ReadSizeTotal(disk, dir / "SIZE.3"), c.total);
  }
}

}  // namespace
