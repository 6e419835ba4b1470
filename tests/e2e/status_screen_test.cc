// The status screen on a real terminal: the binary runs in tmux (80x25) and
// the pane is read back with glyphs, colours and the cursor.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "board.h"
#include "expected_list.h"
#include "test_support.h"
#include "runs.h"

namespace {

// Expected texts are UTF-8, as the terminal shows the CP437 glyphs:
// "■" 0xFE, "»" 0xAF, "≡" 0xF0.
const std::string kTitleRow = "     [Brindlemoor V0.12] By Kelvorandis for -=≡Marrowquist & Pellingo≡=-";
// Row 3 stays in this form when a run stops over its arguments, an empty value or the list
// directory; runs that reach the memory row show kReadingDoneRow.
const std::string kReadingRow = "■ Reading Config :";
const std::string kReadingDoneRow = "■ Reading Config : DONE";
// These are 50 cells, so whatever is printed next without a cursor move starts in column 51; the
// run-time error test depends on that.
const std::string kProcessingRow = "■ Processing file[s] : » Reading [ 12] conferences";
const std::string kCompleteRow = "■ Process Complete";
// Put into a list before a run. A refused run must leave it byte for byte, while a completed run
// must remove it where it belongs to a conference outside the run.
const std::string kOldList = "@X0EOld list\r\n";

// The number of cells a UTF-8 text takes: one per code point here.
int Cells(const std::string& text) {
  // A UTF-8 continuation byte has 10 as its top bits, so masking with 0xC0 gives 0x80 and it is
  // not counted: "■" is the three bytes E2 96 A0 and counts once.
  int cells = 0;
  for (char c : text)
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++cells;
  return cells;
}

// The whole screen: the given rows, every other row blank.
void ExpectScreen(const Pane& screen, const std::map<int, std::string>& rows) {
  // Starting from empty rows makes stray text on a row the caller did not list a failure. Rows
  // count from 1, so row 1 goes to index 0, and a row outside 1 to kTerminalRows must not be
  // passed.
  std::vector<std::string> expected(kTerminalRows);
  for (const auto& [row, text] : rows) expected[static_cast<size_t>(row - 1)] = text;
  EXPECT_EQ(screen.Rows(), expected) << "capture:\n" << screen.capture;
}

// A status row: the bullet and its blank in light blue, the text white.
::testing::AssertionResult StatusRow(const Pane& screen, int row) {
  // The first check that fails is returned, so the message tells whether the bullet's colour, its
  // glyph or the text behind it is wrong.
  if (auto r = InColour(screen, row, 1, 2, 9); !r) return r;
  if (screen.At(1, row).glyph != "■") return ::testing::AssertionFailure() << "no bullet on row " << row;
  return InColour(screen, row, 3, kTerminalColumns, 15);
}

// The column comes first, as in Pane::At, and both count from 1. Neither check stops the test, so
// a misplaced cursor is reported with both coordinates.
void ExpectCursor(const Pane& screen, int column, int row) {
  EXPECT_EQ(screen.cursor_column, column) << "cursor column";
  EXPECT_EQ(screen.cursor_row, row) << "cursor row";
}

// At least one digit is required, so empty brackets do not pass for a figure.
const std::regex kMemoryRow("^■ Memory available \\[[0-9]+Kb\\]$");

// The rows of a run's screen, with the memory figure, which varies, checked
// by its form and then left out of the comparison.
Pane WithoutMemoryFigure(Pane screen) {
  // The pane is taken by value: the caller's own copy keeps row 4, and its colours can still be
  // checked after the comparison.
  EXPECT_TRUE(std::regex_match(screen.Row(4), kMemoryRow)) << screen.Row(4);
  // Index 3 is row 4. Its cells go back to their defaults, which is why the expected rows of
  // completed runs leave row 4 out.
  for (int column = 1; column <= kTerminalColumns; ++column) screen.cells[3][static_cast<size_t>(column - 1)] = {};
  return screen;
}

// --- The command line ----------------------------------------------------

struct ArgumentCase {
  const char* name;
  // How many of the test's three arguments are passed; two is the accepted number and so has no
  // case here.
  size_t count;
  const char* message;  // row 4
};

class ArgumentCount : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(ArgumentCount, RefusedWithTheUsageLine) {
  const ArgumentCase& c = GetParam();
  Board board;
  WriteFile(board.List("UPLOADS.1"), kOldList);
  const std::vector<std::string> all = {board.config, "1", "1"};
  // Takes the first `count` arguments: 0 gives an empty command line, 1 the configuration file
  // alone, 3 a conference number too many. Each argument is good by itself, so only their number
  // can cause the refusal.
  const std::vector<std::string> args(all.begin(), all.begin() + static_cast<long>(c.count));

  const Pane s = RunOnTerminal(args, board.root.path);

  EXPECT_EQ(s.exit_code, 1);
  ExpectScreen(s, {{1, kTitleRow},
                   {3, kReadingRow},
                   {4, c.message},
                   {5, "ex. UPLOADS.EXE [CNFPATH\\NAME.CNF] [CONFERENCENUMBAR]"}});
  // The two message rows have no bullet, so StatusRow does not suit them: light red is expected
  // from the first column on.
  EXPECT_TRUE(InColour(s, 4, 1, kTerminalColumns, 12));
  EXPECT_TRUE(InColour(s, 5, 1, kTerminalColumns, 12));
  ExpectCursor(s, 1, 6);
  EXPECT_TRUE(InColour(s, 1, 1, kTerminalColumns, 15));
  EXPECT_TRUE(StatusRow(s, 3));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.1")), kOldList);
}

INSTANTIATE_TEST_SUITE_P(Terminal, ArgumentCount,
                         ::testing::Values(ArgumentCase{"None", 0, "NO PARAMETERS GIVEN!"},
                                           ArgumentCase{"One", 1, "TO FEW PARAMETERS!"},
                                           ArgumentCase{"Three", 3, "TOO MANY PARAMETERS!"}),
                         [](const auto& info) { return std::string(info.param.name); });

// --- The configuration file --------------------------------------------------

enum class NoConfig { kMissing, kDirectory, kFifo };

class NoConfigFile : public ::testing::TestWithParam<NoConfig> {};

// Missing, or a name that is no regular file: a FIFO must not make the run
// wait for a writer.
TEST_P(NoConfigFile, ShowsTheNoConfigScreen) {
  Board board;
  WriteFile(board.List("UPLOADS.1"), kOldList);
  // For kMissing nothing is created, so that case relies on Board leaving this name unused.
  const std::string name = board.root / "upl.cnf";
  if (GetParam() == NoConfig::kDirectory) std::filesystem::create_directory(name);
  if (GetParam() == NoConfig::kFifo) {
    // Stops the test on failure, since without the FIFO the run would meet a missing file and the
    // case would pass for the wrong reason.
    ASSERT_EQ(mkfifo(name.c_str(), 0644), 0);
  }

  const Pane s = RunOnTerminal({name, "1"}, board.root.path);

  EXPECT_EQ(s.exit_code, 1);
  // Row 3 is absent: this refusal comes before the row about reading the configuration is drawn.
  ExpectScreen(s, {{1, kTitleRow}, {2, "■ NO CONFIG FILE FOUND"}});
  EXPECT_TRUE(InColour(s, 1, 1, kTerminalColumns, 15));
  EXPECT_TRUE(InColour(s, 2, 1, 1, 9));
  // Only the bullet is light blue here; the red begins with the blank in column 2. The text is 22
  // cells long, so the range also covers the one cell behind it.
  EXPECT_TRUE(InColour(s, 2, 2, 23, 12));
  ExpectCursor(s, 1, 3);
  EXPECT_EQ(ReadFile(board.List("UPLOADS.1")), kOldList);
}

INSTANTIATE_TEST_SUITE_P(Terminal, NoConfigFile,
                         ::testing::Values(NoConfig::kMissing, NoConfig::kDirectory, NoConfig::kFifo),
                         [](const auto& info) {
                           // Without a default label, a compiler that warns about unhandled
                           // enumerators points here when a kind is added.
                           switch (info.param) {
                             case NoConfig::kMissing: return std::string("Missing");
                             case NoConfig::kDirectory: return std::string("Directory");
                             case NoConfig::kFifo: return std::string("Fifo");
                           }
                           // Not reached for the three kinds above, but the lambda has to return a
                           // value on every path.
                           return std::string();
                         });

struct MissingValuesCase {
  const char* name;
  std::vector<int> empty_lines;  // 1 to 9; all nine: an empty file
  const char* header;
  // One text for each empty value, in the order of the lines. The first shares row 4 with the
  // header; the others take a row each below it.
  std::vector<std::string> messages;
};

class MissingValues : public ::testing::TestWithParam<MissingValuesCase> {};

TEST_P(MissingValues, ListsEveryEmptyValue) {
  const MissingValuesCase& c = GetParam();
  Board board;
  WriteFile(board.List("UPLOADS.1"), kOldList);
  // Nine numbers stand for a file of no bytes at all, not for one with nine empty lines; in that
  // case the numbers themselves are not used.
  if (c.empty_lines.size() == 9) {
    WriteFile(board.config, "");
  } else {
    // Line n of the file is values[n - 1]: 3 clears values[2], which the run reports as klor 2.
    // The file changes only with the WriteConfig that follows.
    for (int line : c.empty_lines) board.values[static_cast<size_t>(line - 1)].clear();
    board.WriteConfig();
  }

  const Pane s = RunOnTerminal({board.config, "1"}, board.root.path);

  EXPECT_EQ(s.exit_code, 1);
  std::map<int, std::string> rows = {{1, kTitleRow}, {3, kReadingRow}};
  // Eleven blanks put each message in column 12, under the first one. On row 4 the bullet and its
  // blank take 2 cells, the header 8 and one more blank 1. "ERROR  »" has two blanks inside to
  // keep the same 8 cells as "ERRORS »".
  for (size_t i = 0; i < c.messages.size(); ++i) rows[4 + static_cast<int>(i)] = std::string(11, ' ') + c.messages[i];
  // Must come after the loop, which has filled row 4 with the indented form as well.
  rows[4] = std::string("■ ") + c.header + " " + c.messages[0];
  ExpectScreen(s, rows);
  EXPECT_TRUE(InColour(s, 4, 1, 2, 9));
  // Columns 3 to 10 are the header, in yellow; the messages from column 12 on are dark red.
  EXPECT_TRUE(InColour(s, 4, 3, 10, 14));
  for (int row = 4; row < 4 + static_cast<int>(c.messages.size()); ++row)
    EXPECT_TRUE(InColour(s, row, 12, kTerminalColumns, 4));
  // The run ends behind the last message; the terminal gets one line end
  // more, so the shell's prompt starts on a line of its own.
  const int last_row = 3 + static_cast<int>(c.messages.size());
  // Nine messages fill rows 4 to 12 and leave the cursor on row 13; a single one leaves it on row
  // 5.
  ExpectCursor(s, 1, last_row + 1);
  EXPECT_EQ(ReadFile(board.List("UPLOADS.1")), kOldList);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, MissingValues,
    ::testing::Values(MissingValuesCase{"EmptyFile",
                                        {1, 2, 3, 4, 5, 6, 7, 8, 9},
                                        "ERRORS »",
                                        {"■ Path not configurated", "■ klor 1 not configurated",
                                         "■ klor 2 not configurated", "■ klor 3 not configurated",
                                         "■ klor 4 not configurated", "■ klor 5 not configurated",
                                         "■ BBSName not configurated",
                                         "■ String for NO UPLOADS TODAY not configurated",
                                         "■ Path to PCBoard Directory not configurated"}},
                      MissingValuesCase{"OneValue", {3}, "ERROR  »", {"■ klor 2 not configurated"}},
                      MissingValuesCase{"TwoValues",
                                        {3, 8},
                                        "ERRORS »",
                                        {"■ klor 2 not configurated",
                                         "■ String for NO UPLOADS TODAY not configurated"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct DirectoryCase {
  const char* name;
  std::string path;   // relative to the board's root when it starts without "/"
  std::string shown;  // between the brackets, as glyphs
  // Set together with a missing directory, it pins down which of the two the run reports.
  int empty_line;     // another value left empty; 0: none
};

class ListDirectory : public ::testing::TestWithParam<DirectoryCase> {};

TEST_P(ListDirectory, MissingDirectoryIsNamed) {
  const DirectoryCase& c = GetParam();
  Board board;
  WriteFile(board.List("UPLOADS.1"), kOldList);
  const bool absolute = c.path[0] == '/';
  // values[0] is the first line of the configuration, the directory of the lists. A relative case
  // is placed under the board's own root, where no such directory exists.
  board.values[0] = absolute ? c.path : board.root / c.path;
  // The expected screen is the same with or without this: the directory is named and the empty
  // value is not mentioned.
  if (c.empty_line != 0) board.values[static_cast<size_t>(c.empty_line - 1)].clear();
  board.WriteConfig();

  const Pane s = RunOnTerminal({board.config, "1"}, board.root.path);

  EXPECT_EQ(s.exit_code, 1);
  const std::string shown = absolute ? c.shown : board.root / c.shown;
  // The text before the path takes 30 cells and the closing bracket one, so the single row
  // expected below holds only while the path is at most 49 cells long.
  const std::string message = "■ Could not locate directory [" + shown + "]";
  // The title and row 3 survive: the path's bytes are glyphs, not commands.
  ExpectScreen(s, {{1, kTitleRow}, {3, kReadingRow}, {4, message}});
  EXPECT_TRUE(InColour(s, 4, 1, 1, 9));
  // The range is in cells, not bytes: each "•" or "◘" of the shown path is three bytes long but
  // fills one column.
  EXPECT_TRUE(InColour(s, 4, 2, Cells(message), 12));
  ExpectCursor(s, 1, 5);
  EXPECT_EQ(ReadFile(board.List("UPLOADS.1")), kOldList);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, ListDirectory,
    ::testing::Values(DirectoryCase{"Missing", "missing", "missing", 0},
                      DirectoryCase{"MissingWithEmptyValue", "missing", "missing", 5},
                      DirectoryCase{"EscapeSequence", "/nonexistent\x1b[2Jdir", "/nonexistent←[2Jdir", 0},
                      DirectoryCase{"ControlBytes", "/no\x07where\x08\x09x", "/no•where◘○x", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// --- PCBOARD.DAT and the conference -----------------------------------------

struct PortCase {
  const char* name;
  std::string port;
  std::string baud;
  std::string row;  // row 5 as shown
};

class PortRow : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortRow, MemoryAndPortRows) {
  const PortCase& c = GetParam();
  Board board;
  // Rewrites the board file with the port and baud texts of the case as raw bytes; the 12 is the
  // highest conference, as in the other tests.
  board.WriteBoardFile("12", c.port, c.baud);

  // No FILES.3 has been written, so the run still ends well, with the NO Files text on row 7.
  const Pane s = RunOnTerminal({board.config, "3"}, board.root.path);

  EXPECT_EQ(s.exit_code, 0);
  ExpectScreen(WithoutMemoryFigure(s), {{1, kTitleRow},
                                        {3, kReadingDoneRow},
                                        {5, c.row},
                                        {6, kProcessingRow},
                                        {7, "■ DONE - NO Files found for conference [3]"},
                                        {9, kCompleteRow}});
  // Checks the untouched pane, so row 4 with its memory figure is included; only the copy passed
  // to ExpectScreen was blanked.
  for (int row : {3, 4, 5, 6, 7, 9}) EXPECT_TRUE(StatusRow(s, row)) << "row " << row;
  ExpectCursor(s, 1, 11);
}

// "COM1:" loses its colon and "COM" is too short to lose anything. In ControlBytes the fifth
// character is the C behind ESC [ 2 J, which leaves "←[2JOM"; in HighBytes it is the X between the
// line-drawing glyphs.
INSTANTIATE_TEST_SUITE_P(
    Terminal, PortRow,
    ::testing::Values(
        // The fifth character of the port text goes.
        PortCase{"Com1", "COM1:", "38400", "■ COM1 set at [38400] baud rate"},
        PortCase{"ShortPort", "COM", "2400", "■ COM set at [2400] baud rate"},
        PortCase{"ControlBytes", "\x1b[2JCOM", "\x07\x1b[H\x08\x0B\x0C" "9600", "■ ←[2JOM set at [•←[H◘♂♀9600] baud rate"},
        PortCase{"HighBytes", "\xDA\xC4\xBF\xB3X\xC0", "\xE0\xE1\xFE", "■ ┌─┐│└ set at [αß■] baud rate"},
        PortCase{"Empty", "", "", "■  set at [] baud rate"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConferenceCheck, AboveTheHighestIsRefusedAndNothingIsTouched) {
  Board board(12);
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  WriteFile(board.List("UPLOADS.1"), kOldList);
  // The list of a conference that was not asked for, with a Ctrl-Z at its end, so that a rewrite
  // which drops or moves that byte shows up too.
  WriteFile(board.List("UPLOADS.3"), "@X0FAnother list\r\n\x1a");

  // With 12 as the highest conference, 13 is the first number to be refused.
  const Pane s = RunOnTerminal({board.config, "13"}, board.root.path);

  EXPECT_EQ(s.exit_code, 2);
  // Row 6 stays empty, as the run stops before it starts on the conferences.
  ExpectScreen(WithoutMemoryFigure(s), {{1, kTitleRow},
                                        {3, kReadingDoneRow},
                                        {5, "■ COM1 set at [38400] baud rate » INVALID CONFERENCE 13"}});
  EXPECT_TRUE(InColour(s, 5, 1, 2, 9));
  // The port text is 31 cells and a blank follows, so white reaches to column 32 and the red part
  // begins with the "»" in column 33.
  EXPECT_TRUE(InColour(s, 5, 3, 32, 15));
  EXPECT_TRUE(InColour(s, 5, 33, kTerminalColumns, 12));
  ExpectCursor(s, 1, 6);  // the prompt on a line of its own
  EXPECT_EQ(ReadFile(board.List("UPLOADS.1")), kOldList);
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), "@X0FAnother list\r\n\x1a");
}

// --- Whole runs -----------------------------------------------------------

class ExampleBoard : public ::testing::TestWithParam<bool> {};

// The example board's paths are relative: the run starts in a copy of it.
TEST_P(ExampleBoard, FullRun) {
  const bool with_files = GetParam();
  TempDir dir;
  const std::string copy = dir / "board";
  // The run writes and deletes lists, so working on a copy also keeps the example directory as it
  // is for the next case.
  std::filesystem::copy(UPLOADS_EXAMPLE_DIR, copy, std::filesystem::copy_options::recursive);
  if (!with_files) std::filesystem::remove(copy + "/lists/FILES.3");
  // A list left from an earlier day, for a conference this run does not handle; the last check
  // wants it gone.
  WriteFile(copy + "/lists/UPLOADS.5", kOldList);

  const Pane s = RunOnTerminal({"UPLOADS.CNF", "3"}, copy);

  EXPECT_EQ(s.exit_code, 0);
  const std::string outcome =
      with_files ? "■ DONE - 12 Files Found for conference [3]" : "■ DONE - NO Files found for conference [3]";
  ExpectScreen(WithoutMemoryFigure(s), {{1, kTitleRow},
                                        {3, kReadingDoneRow},
                                        {5, "■ COM2 set at [38400] baud rate"},
                                        {6, kProcessingRow},
                                        {7, outcome},
                                        {9, kCompleteRow}});
  EXPECT_TRUE(InColour(s, 1, 1, kTerminalColumns, 15));
  for (int row : {3, 4, 5, 6, 7, 9}) EXPECT_TRUE(StatusRow(s, row)) << "row " << row;
  ExpectCursor(s, 1, 11);
  // Expected in both cases: a conference without uploads gets a list as well.
  EXPECT_TRUE(PathExists(copy + "/lists/UPLOADS.3"));
  EXPECT_FALSE(PathExists(copy + "/lists/UPLOADS.5"));
}

INSTANTIATE_TEST_SUITE_P(Terminal, ExampleBoard, ::testing::Values(true, false),
                         [](const auto& info) { return std::string(info.param ? "WithFiles" : "WithoutFiles"); });

TEST(RuntimeError, ReadOnlyListStopsTheRunWithTheErrorLine) {
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  WriteFile(board.List("SIZE.3"), "100\r\n");
  WriteFile(board.List("UPLOADS.3"), kOldList);
  // The run gets as far as row 6 and then cannot write its list. The exit code 5 is the number
  // shown in the error line.
  MakeReadOnly(board.List("UPLOADS.3"));

  const Pane s = RunOnTerminal({board.config, "3"}, board.root.path);

  EXPECT_EQ(s.exit_code, 5);
  // The line starts where the cursor stood, behind row 6's text in column
  // 51; its last character goes on at the start of row 7.
  static const std::regex kErrorTail("^Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}$");
  const std::string row6 = s.Row(6);
  // Has to stop the test on a mismatch: substr below throws when row 6 is shorter than the offset.
  ASSERT_EQ(row6.substr(0, kProcessingRow.size()), kProcessingRow);
  EXPECT_TRUE(std::regex_match(row6.substr(kProcessingRow.size()), kErrorTail)) << row6;
  // The address in the error line is not fixed, so after its form has been checked the row is
  // compared with itself and the other rows exactly. The error text up to the address is 30 cells,
  // which with the 50 before it fills the 80 columns and pushes the full stop to row 7.
  ExpectScreen(WithoutMemoryFigure(s), {{1, kTitleRow},
                                        {3, kReadingDoneRow},
                                        {5, "■ COM1 set at [38400] baud rate"},
                                        {6, row6},
                                        {7, "."}});
  ExpectCursor(s, 1, 8);
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), kOldList);
}

TEST(BoardName, EscapeSequencesGoToTheListNotTheScreen) {
  Board board;
  const std::string name = "\x1b[2J\x1b[1;31mNight\x07Owl\x1b[5;1H";
  // The seventh line of the configuration, BBSName. Acted on by the terminal, the name would clear
  // the screen, turn text red and move the cursor to row 5, each of which the comparisons below
  // would notice.
  board.values[6] = name;
  board.WriteConfig();
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  WriteFile(board.List("SIZE.3"), "100\r\n");

  const Pane s = RunOnTerminal({board.config, "3"}, board.root.path);

  EXPECT_EQ(s.exit_code, 0);
  ExpectScreen(WithoutMemoryFigure(s), {{1, kTitleRow},
                                        {3, kReadingDoneRow},
                                        {5, "■ COM1 set at [38400] baud rate"},
                                        {6, kProcessingRow},
                                        {7, "■ DONE - 1 Files Found for conference [3]"},
                                        {9, kCompleteRow}});
  for (int row : {3, 4, 5, 6, 7, 9}) EXPECT_TRUE(StatusRow(s, row)) << "row " << row;
  ExpectCursor(s, 1, 11);
  const std::string list = ReadFile(board.List("UPLOADS.3"));
  ListLook look;
  look.bbs_name = name;
  // Built from the same bytes as the configured name and compared with the start of the list only;
  // the rest of the list does not matter here.
  const std::string title = ExpectedTitle(look) + "\r\n";
  EXPECT_EQ(list.substr(0, title.size()), title);
}

// --- Several conferences in one run ------------------------------------------

struct SeveralCase {
  const char* name;
  const char* argument;
  std::vector<std::pair<int, int>> files;  // conference, uploads in its FILES.<k>
  std::string row7;
  std::vector<std::string> shown_on_the_way;  // row 7's texts while the run goes, in order
};

// GoogleTest finds this by argument-dependent lookup and names a failing case by its argument;
// otherwise it would print the struct as raw bytes.
void PrintTo(const SeveralCase& c, std::ostream* os) { *os << c.argument; }

class SeveralConferences : public ::testing::TestWithParam<SeveralCase> {};

// Row 7 follows the conferences as each list is done and ends with the
// total; a run that comes down to one conference shows that conference.
TEST_P(SeveralConferences, RowSevenEndsWithTheTotal) {
  const SeveralCase& c = GetParam();
  Board board(12);
  for (const auto& [conference, uploads] : c.files) {
    std::string lines;
    // Only the number of lines counts for the totals; the names merely differ from each other.
    for (int i = 0; i < uploads; ++i) lines += "C:\\UP\\F" + std::to_string(i) + ".ZIP\r\n";
    WriteFile(board.List("FILES." + std::to_string(conference)), lines);
  }
  // No case gives conference 8 any uploads, so its old list has to be gone after each of these
  // runs.
  WriteFile(board.List("UPLOADS.8"), kOldList);
  TerminalOptions options;
  // Texts that row 7 showed on the way are overwritten by the end, so they can be found only in
  // the raw output.
  options.raw = true;

  const Pane s = RunOnTerminal({board.config, c.argument}, board.root.path, options);

  EXPECT_EQ(s.exit_code, 0);
  ExpectScreen(WithoutMemoryFigure(s), {{1, kTitleRow},
                                        {3, kReadingDoneRow},
                                        {5, "■ COM1 set at [38400] baud rate"},
                                        {6, kProcessingRow},
                                        {7, c.row7},
                                        {9, kCompleteRow}});
  EXPECT_TRUE(InColour(s, 1, 1, kTerminalColumns, 15));
  for (int row : {3, 4, 5, 6, 7, 9}) EXPECT_TRUE(StatusRow(s, row)) << "row " << row;
  ExpectCursor(s, 1, 11);
  size_t at = 0;
  for (const std::string& text : c.shown_on_the_way) {
    // Each search starts where the previous text was found, so a text that was shown only before
    // it counts as out of order.
    at = s.raw.find(text, at);
    EXPECT_NE(at, std::string::npos) << "not shown, or out of order: " << text;
    // Once a text is not found, `at` is no position to search from, and every later text would be
    // reported as well.
    if (at == std::string::npos) break;
  }
  EXPECT_FALSE(PathExists(board.List("UPLOADS.8")));
}

// Range adds 3 and 12 to 15 and counts all five conferences, three of them without uploads. List
// shows 2 before 7 although it is given as 7,2. In the two cases with "all" the uploads of
// conference 13 are left out, being above the board's 12. SameTwice comes down to one conference,
// so it gets the wording for one.
INSTANTIATE_TEST_SUITE_P(
    Terminal, SeveralConferences,
    ::testing::Values(
        // The last conference's text is longer than the total: nothing of it stays.
        SeveralCase{"Range", "0-4", {{1, 3}, {3, 12}}, "■ DONE - 15 Files Found for 5 conferences",
                    {"DONE - NO Files found for conference [0]", "DONE - 3 Files Found for conference [1]",
                     "DONE - NO Files found for conference [2]", "DONE - 12 Files Found for conference [3]",
                     "DONE - NO Files found for conference [4]", "DONE - 15 Files Found for 5 conferences"}},
        SeveralCase{"List", "7,2", {{2, 1}, {7, 2}}, "■ DONE - 3 Files Found for 2 conferences",
                    {"DONE - 1 Files Found for conference [2]", "DONE - 2 Files Found for conference [7]"}},
        SeveralCase{"AllOfOne", "all", {{3, 2}, {13, 4}}, "■ DONE - 2 Files Found for conference [3]", {}},
        SeveralCase{"SameTwice", "3,3", {}, "■ DONE - NO Files found for conference [3]", {}},
        SeveralCase{"AllOfNone", "ALL", {{13, 4}}, "■ DONE - NO Files found for any conference", {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// --- Plain terminals and standard output elsewhere -------------------------

namespace {

// The example board's list written, the screen's text as the rows show it.
struct PlainCase {
  const char* name;
  // NAME=value sets a variable for the run; a bare name, as in NoTerm, takes it out of the
  // environment.
  std::vector<std::string> env;
};

class PlainTerminal : public ::testing::TestWithParam<PlainCase> {};

// TERM=dumb or no TERM at all: nothing cursor-addressed or coloured; the
// screen's rows that hold text come as plain lines at the end.
TEST_P(PlainTerminal, GetsTheTextWithoutAnyEscape) {
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  TerminalOptions options;
  options.env = GetParam().env;
  options.raw = true;
  const Pane s = RunOnTerminal({board.config, "3"}, board.root.path, options);
  EXPECT_EQ(s.exit_code, 0);
  // PrintToString writes control bytes as escapes, so a failure message does not itself act on the
  // terminal that shows it.
  EXPECT_EQ(s.raw.find('\x1b'), std::string::npos) << testing::PrintToString(s.raw);
  // Searched for in the raw text and not by row, since plain lines have no fixed place on the
  // screen.
  EXPECT_NE(s.raw.find("■ Reading Config : DONE"), std::string::npos) << s.raw;
  EXPECT_NE(s.raw.find("■ DONE - 1 Files Found for conference [3]"), std::string::npos) << s.raw;
  EXPECT_NE(s.raw.find("■ Process Complete"), std::string::npos) << s.raw;
  EXPECT_FALSE(ReadFile(board.List("UPLOADS.3")).empty());
}

INSTANTIATE_TEST_SUITE_P(Terminal, PlainTerminal,
                         ::testing::Values(PlainCase{"Dumb", {"TERM=dumb"}}, PlainCase{"NoTerm", {"TERM"}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// NO_COLOR: the screen drawn in place as always, but no colour sequence.
TEST(NoColour, KeepsTheLayoutAndSendsNoColour) {
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  TerminalOptions options;
  options.env = {"NO_COLOR=1"};
  options.raw = true;
  const Pane s = RunOnTerminal({board.config, "3"}, board.root.path, options);
  EXPECT_EQ(s.exit_code, 0);
  // A final H moves the cursor and a final m sets colours. The parameters may be empty, so a bare
  // reset, ESC [ m, also counts as a colour sequence in the next check.
  EXPECT_TRUE(std::regex_search(s.raw, std::regex("\x1b\\[[0-9;]*H"))) << "still cursor-addressed";
  EXPECT_FALSE(std::regex_search(s.raw, std::regex("\x1b\\[[0-9;]*m"))) << testing::PrintToString(s.raw);
  EXPECT_EQ(s.Row(9), "■ Process Complete");
  for (int row = 1; row <= kTerminalRows; ++row) EXPECT_TRUE(InColour(s, row, 1, kTerminalColumns, kDefaultColour));
}

// Standard output to a file: the run-time error line goes there, and the
// screen's cursor stays where the screen had it, not two rows further.
TEST(RuntimeError, WithStandardOutputElsewhereTheCursorStaysWithTheScreen) {
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  WriteFile(board.List("UPLOADS.3"), kOldList);
  MakeReadOnly(board.List("UPLOADS.3"));
  TerminalOptions options;
  // Only standard output goes to the file; the pane still has to show the status screen.
  options.stdout_file = board.root / "out.log";
  const Pane s = RunOnTerminal({board.config, "3"}, board.root.path, options);
  EXPECT_EQ(s.exit_code, 5);
  // In the file the line is in one piece, full stop included, and ends with a single LF.
  EXPECT_TRUE(std::regex_match(ReadFile(options.stdout_file),
                               std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n")));
  // Row 6 ends with its own text and row 7 is empty: nothing of the error line reaches the screen.
  ExpectScreen(WithoutMemoryFigure(s), {{1, kTitleRow},
                                        {3, kReadingDoneRow},
                                        {5, "■ COM1 set at [38400] baud rate"},
                                        {6, kProcessingRow}});
  ExpectCursor(s, 1, 7);  // behind row 6's text, then the line end for the prompt
}
