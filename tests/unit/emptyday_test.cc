// The empty-day list: no FILES.<n>, so UPLOADS.<n> holds the title and the
// no-uploads text centred between two plain rules.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "stages.h"
#include "board.h"
#include "checks.h"
#include "expected_list.h"
#include "screen/colour_codes.h"
#include "platform/platform.h"
#include "run/run.h"
#include "settings/config.h"
#include "test_support.h"
#include "screen/screen.h"

namespace {

// The file spelled from the layout with the usual colour codes.
std::string EmptyDayFile(size_t indent, const std::string& text) { return ExpectedEmptyDay({}, text, indent); }

// The scan goes left to right: each "@" drops out with up to three characters after it, and the
// character that closes the gap is kept unread. So "@@@@X" leaves "X", and of two codes in a row
// the second stays as visible text.
TEST(StripCodes, TakesFourCharactersAtEveryAtSign) {
  struct Case {
    std::string text, visible;
  } const cases[] = {
      {"NO UPLOADS TODAY", "NO UPLOADS TODAY"},
      {"@X0ENO UPLOADS TODAY", "NO UPLOADS TODAY"},
      {"@X0ENO UPLOADS @X0FTODAY", "NO UPLOADS TODAY"},
      {"@X0E@X0FNO UPLOADS", "@X0FNO UPLOADS"},  // the code moved into place is not looked at
      {"@X0F", ""},
      {"NO FILES @ ALL", "NO FILES L"},          // any "@" starts a code
      {"ABC@", "ABC"},                            // "@" among the last three: the rest goes
      {"ABC@D", "ABC"},
      {"ABC@DE", "ABC"},
      {"ABC@DEF", "ABC"},
      {"ABC@DEFG", "ABCG"},
      {"@@@@X", "X"},
      {"@", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(colour_code::StripCodes(c.text), c.visible) << "text: " << c.text;
}

// A temporary directory that serves as the list directory, with the disk already in it, so a test
// can call WriteEmptyDayInPlace directly without a whole run.
struct ListDir {
  TempDir dir;
  Config config;
  TestDisk disk;
  explicit ListDir(const std::string& no_uploads) {
    // Filled by position, so the order must follow the fields of Config. The colours have to agree
    // with those EmptyDayFile spells.
    config = {dir.path, "@X0B", "@X09", "@X0F", "@X01", "@X0E", "Test Board", no_uploads, dir.path};
    // EXPECT, since the ASSERT macros return from the function and don't compile in a constructor.
    EXPECT_EQ(platform::ChangeDir(disk, dir.path), platform::kOk);
  }
};

// The indent is half of what the visible text leaves of 70 columns, rounded down: 16 characters
// give (70 - 16) / 2 = 27, and 15 give 55 / 2 = 27 as well.
struct Centred {
  std::string text;
  int indent;
} const kCentred[] = {
    {"NO UPLOADS TODAY", 27},
    {"@X0ENO UPLOADS TODAY", 27},
    {"@X0ENO UPLOADS @X0FTODAY", 27},
    {"@X0E@X0FNO UPLOADS", 28},
    {"@X0F", 35},
    {"NO FILES @ ALL", 30},
    {"NO UPLOADS TODA", 27},  // an odd difference drops its remainder
    {std::string(69, '*'), 0},
    {std::string(70, '*'), 0},
};

TEST(EmptyDayList, WholeFileForEachText) {
  for (const Centred& c : kCentred) {
    SCOPED_TRACE(c.text);
    ListDir d(c.text);
    EXPECT_FALSE(WriteEmptyDayInPlace(d.disk, d.config, "3").has_value());
    // The text is expected with its codes still in it; only the indent goes by the visible length.
    EXPECT_EQ(ReadFile(d.dir / "UPLOADS.3"), EmptyDayFile(c.indent, c.text));
  }
}

TEST(EmptyDayList, FiveLinesWithTheRulesAt91And99Bytes) {
  ListDir d("@X0ENO UPLOADS TODAY");
  ASSERT_FALSE(WriteEmptyDayInPlace(d.disk, d.config, "3").has_value());
  const std::string file = ReadFile(d.dir / "UPLOADS.3");
  // With fewer than two bytes, size() - 2 would wrap around and substr would throw.
  ASSERT_GE(file.size(), 2u);
  EXPECT_EQ(file.substr(file.size() - 2), "\r\n");
  std::vector<std::string> lines;
  for (size_t start = 0; start < file.size();) {
    const size_t end = file.find("\r\n", start);
    // Must stop the test here: npos + 2 wraps to 1, and the loop would start over without end.
    ASSERT_NE(end, std::string::npos);
    lines.push_back(file.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2].size(), 91u);
  EXPECT_EQ(lines[4].size(), 99u);
  EXPECT_EQ(file.find('\x1A'), std::string::npos);
}

// Pads to the 80 columns of a row. The text may have 78 characters at most, or the subtraction
// wraps around.
std::string StatusRow(const std::string& text) {
  std::string row = "\xFE " + text;
  return row + std::string(80 - row.size(), ' ');
}

TEST(EmptyDayList, RunWithoutFilesWritesItAndSaysSoOnRowSeven) {
  // No FILES.3 at all, or a name that is no file to read: neither a
  // directory nor a FIFO may be taken for the upload list.
  struct Case {
    const char* what;
    void (*make)(const std::string& files);
  } const cases[] = {
      {"no FILES", [](const std::string&) {}},
      {"a directory", [](const std::string& files) { std::filesystem::create_directory(files); }},
      {"a FIFO", [](const std::string& files) { mkfifo(files.c_str(), 0644); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    c.make(board.List("FILES.3"));
    // A SIZE file alone must not make it a day with uploads.
    WriteFile(board.List("SIZE.3"), "100\r\n");
    Console console;
    // Nothing writes to the FIFO, so a run that opened it for a blocking read would hang here
    // instead of failing.
    const Ending end = RunUploads({board.config, "3"}, console);
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), EmptyDayFile(27, "@X0ENO UPLOADS TODAY"));
    EXPECT_EQ(RowText(console.screen, 7), StatusRow("DONE - NO Files found for conference [3]"));
  }
}

TEST(EmptyDayList, AnOldListIsReplaced) {
  Board board;
  // Far longer than the new list, so any bytes left behind by writing over it without truncating
  // would show in the comparison.
  WriteFile(board.List("UPLOADS.3"), std::string(10000, 'X'));
  Console console;
  const Ending end = RunUploads({board.config, "3"}, console);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), EmptyDayFile(27, "@X0ENO UPLOADS TODAY"));
  EXPECT_EQ(RowText(console.screen, 7), StatusRow("DONE - NO Files found for conference [3]"));
}

}  // namespace
