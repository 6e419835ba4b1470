// The list file UPLOADS.<n>, compared byte for byte with files spelled out by
// hand from the layout: title, box of cells four to a row, credit rule, total.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "stages.h"
#include "board.h"
#include "calls.h"
#include "checks.h"
#include "expected_list.h"
#include "list/upload_list.h"
#include "platform/platform.h"
#include "run/run.h"
#include "settings/config.h"
#include "test_support.h"
#include "screen/screen.h"

namespace {

using Codes = ListLook;
using Rows = std::vector<std::string>;

// FILES lines C:\UP\<x>.ZIP, and the cells they give.
std::string Files(const std::string& letters) {
  std::string text;
  for (char c : letters) text += std::string("C:\\UP\\") + c + ".ZIP\r\n";
  return text;
}
std::string N(char c) { return std::string("       ") + c + ".ZIP"; }

const std::string kLong = "ABCDEFGHI.ZIP";  // 13 characters

// A list directory that is the disk's current directory, as after ReadConfig.
struct ListDir {
  TempDir dir;
  Config config;
  TestDisk disk;
  explicit ListDir(const Codes& k = {}) {
    config = {dir.path, k.k1, k.k2, k.k3, k.k4, k.k5, "Test Board", "NO UPLOADS TODAY", dir.path};
    EXPECT_EQ(platform::ChangeDir(disk, dir.path), platform::kOk);
  }
};

struct Written {
  Outcome end;
  uint64_t entries = 0;
  std::string file;
};

Written WriteList(ListDir& d, const std::string& files, const std::optional<std::string>& size = std::nullopt) {
  WriteFile(d.dir / "FILES.3", files);
  if (size) WriteFile(d.dir / "SIZE.3", *size);
  Written w;
  w.end = WriteListInPlace(d.disk, d.config, "3", w.entries);
  w.file = ReadFile(d.dir / "UPLOADS.3");
  return w;
}

TEST(UploadList, WholeFiles) {
  const Codes k;
  const std::string full = ExpectedRow(k, {N('A'), N('B'), N('C'), N('D')}, 0);
  struct Case {
    const char* what;
    std::string files;
    std::optional<std::string> size;
    Rows rows;
    uint64_t entries;
    std::string size_text = "         0";
  } const cases[] = {
      {"one record", Files("A"), {}, {ExpectedRow(k, {N('A')}, 51)}, 1},
      {"four: credit rule right after the full row", Files("ABCD"), {}, {full}, 4},
      {"five", Files("ABCDE"), {}, {full, ExpectedRow(k, {N('E')}, 51)}, 5},
      {"six", Files("ABCDEF"), {}, {full, ExpectedRow(k, {N('E'), N('F')}, 34)}, 6},
      {"seven", Files("ABCDEFG"), {}, {full, ExpectedRow(k, {N('E'), N('F'), N('G')}, 17)}, 7},
      {"eight", Files("ABCDEFGH"), {}, {full, ExpectedRow(k, {N('E'), N('F'), N('G'), N('H')}, 0)}, 8},
      {"12-character name", "C:\\UP\\ABCDEFGH.ZIP\r\n", {}, {ExpectedRow(k, {"ABCDEFGH.ZIP"}, 51)}, 1},
      // A name wider than a cell takes as many places of its row as it needs.
      {"13-character name alone: two places", "C:\\UP\\" + kLong + "\r\n", {}, {ExpectedRow(k, {InCell(kLong)}, 34)}, 1},
      {"13-character second cell: places 2 and 3", Files("A") + "C:\\UP\\" + kLong, {},
       {ExpectedRow(k, {N('A'), InCell(kLong)}, 17)}, 2},
      {"13-character name ends a full row", Files("AB") + "C:\\UP\\" + kLong + "\r\n" + Files("DE"), {},
       {ExpectedRow(k, {N('A'), N('B'), InCell(kLong)}, 0), ExpectedRow(k, {N('D'), N('E')}, 34)}, 5},
      {"a name of three places after one cell", Files("A") + "C:\\UP\\" + std::string(46, 'N') + "\r\n", {},
       {ExpectedRow(k, {N('A'), std::string(46, 'N')}, 0)}, 2},
      {"a name of three places after two cells starts the next row",
       Files("AB") + "C:\\UP\\" + std::string(30, 'N') + "\r\n" + Files("C"), {},
       {ExpectedRow(k, {N('A'), N('B')}, 34), ExpectedRow(k, {InCell(std::string(30, 'N')), N('C')}, 0)}, 4},
      // Wider than a row: the first 31 and the last 31 around a "~".
      {"wide third cell", Files("AB") + "C:\\UP\\" + std::string(86, 'N'), {},
       {ExpectedRow(k, {N('A'), N('B')}, 34), ExpectedRow(k, {std::string(31, 'N') + "~" + std::string(31, 'N')}, 0)}, 3},
      {"wide second cell", Files("A") + "C:\\UP\\" + std::string(126, 'N'), {},
       {ExpectedRow(k, {N('A')}, 51), ExpectedRow(k, {std::string(31, 'N') + "~" + std::string(31, 'N')}, 0)}, 2},
      {"LF-only lines", "C:\\UP\\A.ZIP\nC:\\UP\\B.ZIP\n", {}, {ExpectedRow(k, {N('A'), N('B')}, 34)}, 2},
      {"CR-only lines", "C:\\UP\\A.ZIP\rC:\\UP\\B.ZIP\r", {}, {ExpectedRow(k, {N('A'), N('B')}, 34)}, 2},
      {"a final empty line adds nothing", Files("A") + "\r\n", {}, {ExpectedRow(k, {N('A')}, 51)}, 1},
      {"blanks and tabs between names", Files("A") + "  \r\n\t\r\n \t \r\n" + Files("B"), {},
       {ExpectedRow(k, {N('A'), N('B')}, 34)}, 2},
      {"a path ending in a separator is no upload", Files("AB") + "C:\\UP\\\r\nC:/UP/\r\n", {},
       {ExpectedRow(k, {N('A'), N('B')}, 34)}, 2},
      {"the last upload before blank lines completes its row", Files("ABCDE") + "\r\n\r\n   \r\n", {},
       {full, ExpectedRow(k, {N('E')}, 51)}, 5},
      {"Ctrl-Z ends FILES", Files("A") + "\x1A" + Files("B"), {}, {ExpectedRow(k, {N('A')}, 51)}, 1},
      {"SIZE summed", Files("A"), "100\r\n\r\n200\r\n", {ExpectedRow(k, {N('A')}, 51)}, 1, "       300"},
      {"nine-digit total", Files("A"), "123456789\r\n", {ExpectedRow(k, {N('A')}, 51)}, 1, "123.456.789"},
      {"ten-digit total stands whole", Files("A"), "1234567890\r\n", {ExpectedRow(k, {N('A')}, 51)}, 1, "1.234.567.890"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListDir d;
    const Written w = WriteList(d, c.files, c.size);
    EXPECT_FALSE(w.end.has_value());
    EXPECT_EQ(w.entries, c.entries);
    EXPECT_EQ(w.file, ExpectedListFile(k, c.rows, c.size_text));
  }
}

// A FILES.<n> without any upload (boards create it at the start of the
// day) gets the empty-day list, and SIZE.<n> is not read.
TEST(UploadList, NoUploadInFilesGivesTheEmptyDay) {
  const std::string empty_day = ExpectedEmptyDay(Codes{}, "NO UPLOADS TODAY", 27);
  for (const std::string files : {"", "\r\n", "\r\n\r\n\n\r", " \t\r\n  ", "C:\\UP\\\r\n", "\x1A" "C:\\UP\\A.ZIP"}) {
    SCOPED_TRACE(testing::PrintToString(files));
    ListDir d;
    mkfifo((d.dir / "SIZE.3").c_str(), 0644);  // read, it would block the run
    const Written w = WriteList(d, files);
    EXPECT_FALSE(w.end.has_value());
    EXPECT_EQ(w.entries, 0u);
    EXPECT_EQ(w.file, empty_day);
  }
}

TEST(UploadList, OtherCodeLengthsShiftTheCompletedRow) {
  // Five-character Klor1 and Klor3 make E 29 instead of 26: the start values
  // 29, 49 and 69 leave 48, 28 and 8 blanks, so a last row of one cell is 68
  // columns wide. Codes of 70 characters give starts beyond 76 and no blanks,
  // and no line of the file is cut at 255 characters.
  Codes five;
  five.k1 = "@X0B_";
  five.k3 = "@X0F_";
  const Codes longest{std::string(70, '1'), std::string(70, '2'), std::string(70, '3'), std::string(70, '4'),
                      std::string(70, '5')};
  // Without codes in the cells E is 14, and the blanks would carry a last
  // row past 79 columns: they stop there.
  Codes bare;
  bare.k1 = "";
  bare.k3 = "";
  // Klor2, Klor4 and Klor5 stand in the row and the rules but not in E.
  Codes others;
  others.k2 = "@X09@X09";
  others.k4 = "@X1";
  others.k5 = "@X0E_";
  const std::string full = {ExpectedRow(five, {N('A'), N('B'), N('C'), N('D')}, 0)};
  struct Case {
    const Codes& k;
    std::string letters;
    Rows rows;
  } const cases[] = {
      {five, "A", {ExpectedRow(five, {N('A')}, 48)}},
      {five, "AB", {ExpectedRow(five, {N('A'), N('B')}, 28)}},
      {five, "ABC", {ExpectedRow(five, {N('A'), N('B'), N('C')}, 8)}},
      {five, "ABCD", {full}},
      {five, "ABCDE", {full, ExpectedRow(five, {N('E')}, 48)}},
      {bare, "A", {ExpectedRow(bare, {N('A')}, 59)}},
      {bare, "AB", {ExpectedRow(bare, {N('A'), N('B')}, 42)}},
      {bare, "ABC", {ExpectedRow(bare, {N('A'), N('B'), N('C')}, 25)}},
      {others, "A", {ExpectedRow(others, {N('A')}, 51)}},
      {others, "AB", {ExpectedRow(others, {N('A'), N('B')}, 34)}},
      {others, "ABC", {ExpectedRow(others, {N('A'), N('B'), N('C')}, 17)}},
      {longest, "A", {ExpectedRow(longest, {N('A')}, 0)}},
      {longest, "ABCDEF", {ExpectedRow(longest, {N('A'), N('B'), N('C'), N('D')}, 0), ExpectedRow(longest, {N('E'), N('F')}, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k.k1.size());
    SCOPED_TRACE(c.letters);
    ListDir d(c.k);
    const Written w = WriteList(d, Files(c.letters));
    EXPECT_FALSE(w.end.has_value());
    EXPECT_EQ(w.file, ExpectedListFile(c.k, c.rows, "0"));
  }
}

// Cells are written straight into the writer's buffer while the longest cell
// fits, and the old way near its end: lists of several buffers, names of every
// length up to 255 and codes short and long, so that cells of each of the
// four places in a row and of every length meet the buffer's end.
TEST(UploadList, CellsAcrossTheWriteBuffersEdgeAreWholeAndInOrder) {
  Codes longer;
  longer.k1 = "@X0B@X0B@X0B";
  longer.k3 = "";
  for (const Codes& k : {Codes{}, longer}) {
    SCOPED_TRACE(k.k1);
    std::string files;
    std::vector<std::string> cells;
    for (size_t i = 0; files.size() < 3 * kTextBufferSize; ++i) {
      std::string name(i % 97 == 0 ? 255 : 1 + i * 7 % 40, static_cast<char>('a' + i % 26));
      name += (i % 5 == 0 ? "@x1f" : ".zip");
      files += "C:\\UP\\" + name + (i % 3 == 0 ? "\n" : "\r\n");
      cells.push_back(InCell(name));
    }
    ListDir d(k);
    const Written w = WriteList(d, files);
    EXPECT_FALSE(w.end.has_value());
    EXPECT_EQ(w.entries, cells.size());
    EXPECT_TRUE(w.file == ExpectedList(k, cells, "0")) << "the list differs";
  }
}

// Runs of the whole sequence on a board, the list stage as the run calls it.
std::string StatusRow(const std::string& text) {
  std::string row = "\xFE " + text;
  return row + std::string(80 - row.size(), ' ');
}

struct BoardRun {
  Ending end;
  Console console;
};

void RunOn(const Board& board, const std::string& conference, BoardRun& run) {
  run.end = RunUploads({board.config, conference}, run.console);
}

TEST(UploadList, HundredsOfRecordsMakeOneBoxWithOnlyTheLastRowCompleted) {
  const Codes k;
  struct Case {
    int count, blanks;
  } const cases[] = {{300, 0}, {301, 51}, {302, 34}, {303, 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Board board;
    std::string files;
    Rows rows;
    std::vector<std::string> row;
    for (int i = 1; i <= c.count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d.ZIP", i);
      files += std::string("C:\\PCB\\UPLOAD\\") + name + "\r\n";
      row.push_back(std::string("    ") + name);
      if (row.size() == 4 || i == c.count) {
        rows.push_back(ExpectedRow(k, row, row.size() == 4 ? 0 : c.blanks));
        row.clear();
      }
    }
    WriteFile(board.List("FILES.3"), files);
    BoardRun run;
    RunOn(board, "3", run);
    EXPECT_EQ(run.end.exit_code, 0);
    EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), ExpectedListFile(k, rows, "0"));
    EXPECT_EQ(RowText(run.console.screen, 7),
              StatusRow("DONE - " + std::to_string(c.count) + " Files Found for conference [3]"));
  }
}

// Names that take several places, or are shortened, are counted once each
// on the status screen, and the total is that of SIZE.<n> as ever.
TEST(UploadList, LongNamesCountOnceOnTheScreen) {
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n/srv/" + std::string(40, 'm') + ".mod\r\n/srv/" +
                                       std::string(300, 'x') + ".zip\r\n/srv/m\xC3\xBCsic.mod\r\n");
  WriteFile(board.List("SIZE.3"), "1000\r\n2000\r\n3000\r\n4000\r\n");
  BoardRun run;
  RunOn(board, "3", run);
  EXPECT_EQ(run.end.exit_code, 0);
  EXPECT_EQ(RowText(run.console.screen, 7), StatusRow("DONE - 4 Files Found for conference [3]"));
  EXPECT_NE(ReadFile(board.List("UPLOADS.3")).find("[@X0F    10.000@X01]"), std::string::npos);
}

TEST(UploadList, AReadOnlyFilesIsListed) {
  Board board;
  WriteFile(board.List("FILES.3"), Files("A"));
  MakeReadOnly(board.List("FILES.3"));
  BoardRun run;
  RunOn(board, "3", run);
  EXPECT_EQ(run.end.exit_code, 0);
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), ExpectedListFile(Codes{}, {ExpectedRow(Codes{}, {N('A')}, 51)}, "0"));
  EXPECT_EQ(RowText(run.console.screen, 7), StatusRow("DONE - 1 Files Found for conference [3]"));
}

TEST(UploadList, AnOldListIsReplaced) {
  Board board;
  WriteFile(board.List("UPLOADS.3"), std::string(10000, 'X'));
  WriteFile(board.List("FILES.3"), Files("A"));
  BoardRun run;
  RunOn(board, "3", run);
  EXPECT_EQ(run.end.exit_code, 0);
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), ExpectedListFile(Codes{}, {ExpectedRow(Codes{}, {N('A')}, 51)}, "0"));
  EXPECT_EQ(RowText(run.console.screen, 7), StatusRow("DONE - 1 Files Found for conference [3]"));
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3"}));
}

// Both variants of the list file fail alike when UPLOADS.<n> cannot be made.
struct Variant {
  const char* what;
  std::optional<std::string> files;
};
const Variant kVariants[] = {{"list", Files("AB")}, {"empty day", std::nullopt}};

// The names the list directory should hold, sorted, FILES.3 among them where the variant has it.
std::vector<std::string> WithFiles(const Variant& v, std::vector<std::string> names) {
  if (v.files) names.push_back("FILES.3");
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ListFailure, AReadOnlyListEndsWithFiveAndStaysAsItWas) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.what);
    Board board;
    if (v.files) WriteFile(board.List("FILES.3"), *v.files);
    WriteFile(board.List("UPLOADS.3"), "OLD LIST\r\n");
    MakeReadOnly(board.List("UPLOADS.3"));
    BoardRun run;
    RunOn(board, "3", run);
    EXPECT_EQ(run.end.exit_code, 5);
    EXPECT_TRUE(run.end.runtime_error);
    EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), "OLD LIST\r\n");
    EXPECT_EQ(DirectoryNames(board.lists), WithFiles(v, {"UPLOADS.3"}));
    EXPECT_EQ(RowText(run.console.screen, 7), std::string(80, ' '));
  }
}

TEST(ListFailure, ADirectoryNamedLikeTheListEndsWithFive) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.what);
    Board board;
    if (v.files) WriteFile(board.List("FILES.3"), *v.files);
    std::filesystem::create_directory(board.List("UPLOADS.3"));
    BoardRun run;
    RunOn(board, "3", run);
    EXPECT_EQ(run.end.exit_code, 5);
    EXPECT_TRUE(run.end.runtime_error);
    EXPECT_TRUE(std::filesystem::is_directory(board.List("UPLOADS.3")));
    EXPECT_EQ(DirectoryNames(board.lists), WithFiles(v, {"UPLOADS.3"}));
  }
}

TEST(ListFailure, AWriteFailureEndsWith101AndLeavesNoList) {
  std::string many;  // more than the write buffer: the limit strikes before the last record
  for (int i = 0; i < 5000; ++i) many += "C:\\UP\\F" + std::to_string(i) + ".ZIP\r\n";
  const Variant cases[] = {
      {"list, failing when it is complete", Files("AB")},
      {"list, failing on the way", many},
      {"empty day", std::nullopt},
  };
  for (const Variant& v : cases) {
    SCOPED_TRACE(v.what);
    Board board;
    if (v.files) WriteFile(board.List("FILES.3"), *v.files);
    BoardRun run;
    {
      const FileSizeLimit limit(100);
      RunOn(board, "3", run);
    }
    EXPECT_EQ(run.end.exit_code, 101);
    EXPECT_TRUE(run.end.runtime_error);
    EXPECT_EQ(DirectoryNames(board.lists), WithFiles(v, {}));
    EXPECT_EQ(RowText(run.console.screen, 7), std::string(80, ' '));
    EXPECT_EQ(RowText(run.console.screen, 9), std::string(80, ' '));
  }
}

// A FILES.<n> that fails to read ends the run with 100: before the list is
// begun, or with part of it written, no list and no temporary file are left.
TEST(ListFailure, AFailedReadOfFilesEndsWith100AndLeavesNoList) {
  std::string two_blocks;  // the list is begun from the first block
  for (int i = 0; two_blocks.size() <= kTextBufferSize; ++i) two_blocks += "C:\\UP\\F" + std::to_string(i) + ".ZIP\r\n";
  struct Case {
    const char* what;
    std::string files;
    int first_failed;
  } const cases[] = {
      {"the first read", Files("AB"), 1},
      {"the second read, the list begun", two_blocks, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    WriteFile(board.List("FILES.3"), c.files);
    WriteFile(board.List("UPLOADS.3"), "yesterday's list\r\n");
    BoardRun run;
    {
      const Interposer fail(FailReadsOf("FILES.3", EIO, c.first_failed));
      RunOn(board, "3", run);
    }
    EXPECT_EQ(run.end.exit_code, 100);
    EXPECT_TRUE(run.end.runtime_error);
    EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3"}));
    EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), "yesterday's list\r\n") << "nothing erased before the new list is whole";
    EXPECT_EQ(RowText(run.console.screen, 7), std::string(80, ' '));
  }
}

}  // namespace
