// Numbers of the board file and the command line, and the memory figure of row 4.
#include "util/number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "run/status.h"
#include "settings/board.h"

namespace {

TEST(ConvertNumber, Table) {
  struct Case {
    std::string text;
    int32_t value;
  };
  const std::vector<Case> table = {
      {"5", 5},
      {"  5", 5},
      {"+7", 7},
      {" +7", 7},
      {"007", 7},
      {"0", 0},
      {"-0", 0},
      {"-1", -1},
      {"  -12", -12},
      {"$1F", 31},
      {"$ff", 255},
      {"$fF", 255},
      {"+$10", 16},
      {"-$10", -16},
      {"$0000000A", 10},
      {"12 ", 0},  // a blank behind the number
      {"1a", 0},
      {"a1", 0},
      {"", 0},
      {"   ", 0},
      {"+", 0},
      {"-", 0},
      {"$", 0},
      {"-$", 0},
      {"$G", 0},
      {"1$", 0},
      {"+-1", 0},
      {"- 1", 0},
      {"\t5", 0},  // only blanks are skipped
      {"5\r", 0},
      {"1.5", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"2147483648", 0},
      {"-2147483649", 0},
      {"99999999999999999999999999", 0},
      {"0000000000000000000000000042", 42},
      {"$7FFFFFFF", 2147483647},
      {"$FFFFFFFF", -1},
      {"$80000000", INT32_MIN},
      {"$100000000", 0},
      {"$00000001", 1},  // "$" takes one to eight digits
      {"$000000001", 0},
      {"$0FFFFFFFF", 0},
      {"$00000000FFFFFFFF", 0},
  };
  for (const Case& c : table) EXPECT_EQ(ConvertNumber(c.text), c.value) << "'" << c.text << "'";
}

TEST(ParseNumber, TheRangeIsTheCallersAndNothingElseIsANumber) {
  EXPECT_EQ(ParseNumber("32767", -32768, 32767), 32767);
  EXPECT_EQ(ParseNumber("32768", -32768, 32767), std::nullopt);
  EXPECT_EQ(ParseNumber("-32769", -32768, 32767), std::nullopt);
  EXPECT_EQ(ParseNumber(" 5", 0, 10), std::nullopt) << "blanks in front are the caller's to skip";
  EXPECT_EQ(ParseNumber("9223372036854775807", INT64_MIN, INT64_MAX), INT64_MAX);
  EXPECT_EQ(ParseNumber("-9223372036854775808", INT64_MIN, INT64_MAX), INT64_MIN);
  EXPECT_EQ(ParseNumber("9223372036854775808", INT64_MIN, INT64_MAX), std::nullopt);
  // A digit behind the largest magnitude must not wrap it back into range.
  EXPECT_EQ(ParseNumber("92233720368547758080", INT64_MIN, INT64_MAX), std::nullopt);
  EXPECT_EQ(ParseNumber("-92233720368547758080", INT64_MIN, INT64_MAX), std::nullopt);
  EXPECT_EQ(ParseNumber("184467440737095516160", INT64_MIN, INT64_MAX), std::nullopt);
}

// A word of any length is scanned in constant memory; past the eighth "$"
// digit nothing more is counted, however many follow.
TEST(NumberScan, AnEndlessHexWordStaysNotANumber) {
  NumberScan scan;
  for (char c : std::string("$FFFFFFFF")) Feed(scan, c);
  EXPECT_EQ(ScannedValue(scan, INT64_MIN, INT64_MAX), -1);
  Feed(scan, 'F');
  EXPECT_EQ(ScannedValue(scan, INT64_MIN, INT64_MAX), std::nullopt);
  // As after two thousand million digits: no counter may run over.
  scan.hex_digits = INT32_MAX;
  for (int i = 0; i < 3; ++i) Feed(scan, '0');
  EXPECT_EQ(ScannedValue(scan, INT64_MIN, INT64_MAX), std::nullopt);
}

TEST(DecimalText, SignFirstNoBlanksNoZerosInFront) {
  const std::vector<std::pair<int64_t, std::string>> table = {{0, "0"},
                                                              {7, "7"},
                                                              {-1, "-1"},
                                                              {12345, "12345"},
                                                              {INT32_MIN, "-2147483648"},
                                                              {INT64_MAX, "9223372036854775807"},
                                                              {INT64_MIN, "-9223372036854775808"}};
  for (const auto& [value, text] : table) {
    char buffer[24];
    EXPECT_EQ(DecimalText(value, buffer), text);
  }
}

TEST(MemoryText, KilobytesRoundedHalfUp) {
  const std::vector<std::pair<uint64_t, std::string>> table = {
      {0, "0"},
      {511, "0"},
      {512, "1"},
      {1023, "1"},
      {1024, "1"},
      {1535, "1"},
      {1536, "2"},
      {655360, "640"},
      {8ull << 30, "8388608"},
      {UINT64_MAX, "18014398509481984"},  // (2^64 - 1 + 512) / 1024, without overflow
  };
  for (const auto& [bytes, text] : table) EXPECT_EQ(MemoryText(bytes), text) << bytes << " bytes";
}

}  // namespace
