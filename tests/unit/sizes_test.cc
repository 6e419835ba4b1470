// The size total: SIZE.<n> summed from real files, and the grouped text of
// the total line.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>

#include "calls.h"
#include "checks.h"
#include "list/sizes.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "test_support.h"
#include "util/textio.h"

// Shows a total by its digits in failure messages.
void PrintTo(const SizeTotal& total, std::ostream* os) { *os << FormatThousands(total); }

namespace {

// The total of one SIZE file and how its reading ended.
struct Summed {
  int error = -1;  // the exit code of the stage
  SizeTotal total;
};

Summed Sum(const std::string& path) {
  TestDisk disk;
  Summed summed;
  const Outcome end = ReadSizeTotal(disk, path, summed.total);
  summed.error = end ? end->exit_code : 0;
  return summed;
}

constexpr uint64_t kAllOnes = ~uint64_t{0};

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

TEST(FormatThousands, ShowsEveryDigitOfAWideTotal) {
  struct Case {
    SizeTotal value;
    std::string text;
  } const cases[] = {
      {{uint64_t{1} << 63, 0}, "9.223.372.036.854.775.808"},            // one past the 64-bit range
      {{kAllOnes, 0}, "18.446.744.073.709.551.615"},                  // 2^64 - 1
      {{0, 1}, "18.446.744.073.709.551.616"},                         // 2^64: the carry alone
      {{0x7FFFFFFFFFFFFFFFu, -1}, "-9.223.372.036.854.775.809"},      // one below the 64-bit range
      {{0, -1}, "-18.446.744.073.709.551.616"},
      {{kAllOnes, INT64_MAX}, "170.141.183.460.469.231.731.687.303.715.884.105.727"},  // 2^127 - 1
      {{0, INT64_MIN}, "-170.141.183.460.469.231.731.687.303.715.884.105.728"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatThousands(c.value), c.text) << c.text;
  EXPECT_EQ(SizeText({0, 1}), "18.446.744.073.709.551.616");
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
  for (const Case& c : cases) EXPECT_EQ(SizeText(TotalOf(c.value)), c.text) << c.value;
}

std::string Repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

TEST(ReadSizeTotal, SumsTheFirstWordOfEveryLine) {
  // A total written as a 64-bit number or as its two words.
  struct Expected {
    SizeTotal total;
    Expected(int64_t value) : total(TotalOf(value)) {}
    Expected(SizeTotal wide) : total(wide) {}
  };
  struct Case {
    const char* what;
    std::string size;
    Expected expected;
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
      // The sum is exact whatever the partial sums pass on the way.
      {"sum beyond int64 is exact", "9223372036854775807\r\n9223372036854775807\r\n1\r\n", SizeTotal{kAllOnes, 0}},
      {"negative sum beyond int64 is exact", "-9223372036854775808\r\n-1\r\n", SizeTotal{0x7FFFFFFFFFFFFFFFu, -1}},
      {"a sum that fits after a partial sum that does not", "9223372036854775807\r\n1\r\n-1\r\n", INT64_MAX},
      {"back below the range and up again",
       "-9223372036854775808\r\n-9223372036854775808\r\n9223372036854775807\r\n9223372036854775807\r\n3\r\n",
       1},
      // The carry out of the low word taken in the fast reading of plain lines.
      {"past 2^64 in plain lines", "9223372036854775807\r\n9223372036854775807\r\n" + std::string("999999999999999\r\n") +
           "999999999999999\r\n999999999999999\r\n", SizeTotal{2999999999999995u, 1}},
      {"CP437 bytes are a word", "\x82" "12\r\n4\r\n", 4},
      // Plain lines of up to 7 digits are summed digit by digit, 28 lines at
      // a time: nines fill every digit's place to the most it may take.
      {"many lines of nines", Repeated("9999999\r\n", 57) + "9\r\n", 57 * int64_t{9999999} + 9},
      {"nines of every length", Repeated("9\r\n99\n999\r9999\r\n99999\r\n999999\r\n9999999\r\n", 9),
       9 * int64_t{11111103}},
  };
  // Each case alone, and behind plain lines of zeros of every length, which
  // are summed straight from the buffer and add nothing: the case must read
  // the same after them, the carries included.
  std::string zeros;
  for (size_t digits = 1; digits <= 18; ++digits)
    zeros += std::string(digits, '0') + (digits % 3 == 0 ? "\n" : digits % 3 == 1 ? "\r\n" : "\r");
  for (const Case& c : cases) {
    for (const bool behind : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (behind ? ", behind plain lines" : ""));
      TempDir dir;
      WriteFile(dir / "SIZE.3", behind ? zeros + c.size : c.size);
      const Summed summed = Sum(dir / "SIZE.3");
      EXPECT_EQ(summed.error, 0);
      EXPECT_EQ(summed.total, c.expected.total);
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
  EXPECT_EQ(Sum(dir / "SIZE.3").total, TotalOf(total));
}

TEST(ReadSizeTotal, AnOddByteAnywhereInPlainLinesEndsOnlyItsOwnLine) {
  // Plain lines around one byte that is neither a digit nor a line end, at
  // every place of the first 100 bytes: the lines before and after it add
  // up, the line it stands in adds what its first word says.
  std::string plain;
  for (int i = 0; plain.size() < 200; ++i) plain += std::to_string(1 + i * 7919 % 100000) + (i % 2 ? "\r\n" : "\n");
  for (size_t at = 0; at < 100; ++at) {
    for (const char odd : {' ', 'x', '\t'}) {
      std::string text = plain;
      text[at] = odd;
      int64_t total = 0;
      for (size_t i = 0; i < text.size();) {
        size_t end = text.find_first_of("\r\n", i);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(i, end - i);
        // The first word: blanks and tabs in front pass, a word with a
        // letter is no number.
        if (const size_t first = line.find_first_not_of(" \t"); first != std::string::npos) {
          const std::string word = line.substr(first, line.find_first_of(" \t", first) - first);
          if (word.find_first_not_of("0123456789") == std::string::npos) total += std::stoll(word);
        }
        i = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
      }
      SCOPED_TRACE(testing::Message() << "byte " << at << " made " << static_cast<int>(odd));
      TempDir dir;
      WriteFile(dir / "SIZE.3", text);
      EXPECT_EQ(Sum(dir / "SIZE.3").total, TotalOf(total));
    }
  }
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
    const Summed summed = Sum(dir / "SIZE.3");
    EXPECT_EQ(summed.error, 0);
    EXPECT_EQ(summed.total, TotalOf(0));
  }
}

TEST(ReadSizeTotal, AReadOnlyFileIsSummed) {
  TempDir dir;
  WriteFile(dir / "SIZE.3", "100\r\n200\r\n");
  MakeReadOnly(dir / "SIZE.3");
  EXPECT_EQ(Sum(dir / "SIZE.3").total, TotalOf(300));
}

TEST(ReadSizeTotal, NameInAnotherCaseIsFound) {
  TempDir dir;
  WriteFile(dir / "size.3", "42\r\n");
  EXPECT_EQ(Sum(dir / "SIZE.3").total, TotalOf(42));
}

TEST(ReadSizeTotal, HexadecimalTakesOneToEightDigits) {
  TempDir dir;
  WriteFile(dir / "SIZE.3", "$000000001\r\n10\r\n");
  EXPECT_EQ(Sum(dir / "SIZE.3").total, TotalOf(10));
}

// A SIZE file the running user may not read is no empty day's total of 0:
// the run must end with 5.
TEST(ReadSizeTotal, AFileThisUserMayNotReadIsError5) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  TempDir dir;
  chmod(dir.path.c_str(), 0755);
  WriteFile(dir / "SIZE.3", "100\r\n");
  chmod((dir / "SIZE.3").c_str(), 0600);
  const std::string path = dir / "SIZE.3";
  EXPECT_EQ(AsNobody([&] { return Sum(path).error; }), platform::Number(platform::kAccessDenied));
}

// A read that fails inside the file, after the first block was summed, ends
// the reading with 100 rather than with the part summed so far.
TEST(ReadSizeTotal, AFailedReadInsideTheFileIs100) {
  TempDir dir;
  std::string text;
  while (text.size() < 3 * kTextBufferSize / 2) text += "1000\r\n";
  WriteFile(dir / "SIZE.3", text);
  static int reads;
  reads = 0;
  platform::posix::CallsGuard guard;
  platform::posix::ActiveCalls().read = [](int fd, void* buffer, size_t size) -> ssize_t {
    if (++reads == 2) {
      errno = EIO;
      return -1;
    }
    return ::read(fd, buffer, size);
  };
  const Summed summed = Sum(dir / "SIZE.3");  // once: the reads are counted
  EXPECT_EQ(reads, 2);
  EXPECT_EQ(summed.error, platform::Number(platform::kReadFault));
}

// A SIZE.<n> that fails to read is a failed read (100) wherever the failure
// strikes; an interrupted read is made again and sums the whole file.
TEST(ReadSizeTotal, AFailedReadEndsTheReadingWith100) {
  TempDir dir;
  // "100" and a line that is no number fill the first block; "200" is in the second.
  const std::string first = "100\r\n" + std::string(kTextBufferSize - 7, 'x') + "\r\n";
  ASSERT_EQ(first.size(), kTextBufferSize);
  WriteFile(dir / "SIZE.3", first + "200\r\n");
  struct Case {
    const char* what;
    int error, first_failed;
    platform::DosError result;
    int64_t total;
  } const cases[] = {
      {"the first read", EIO, 1, platform::kReadFault, 0},
      {"the second read", EIO, 2, platform::kReadFault, 0},
      {"an interrupted read", EINTR, 1, platform::kOk, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Interposer fail(FailReadsOf("SIZE.3", c.error, c.first_failed, 1));
    const Summed summed = Sum(dir / "SIZE.3");  // once: the reads are counted
    EXPECT_EQ(summed.error, platform::Number(c.result));
    if (c.result == platform::kOk) {
      EXPECT_EQ(summed.total, TotalOf(c.total));
    }
  }
}

}  // namespace
