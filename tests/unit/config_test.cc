// The configuration file: nine values by line number, the error list, the
// no-configuration screen and the directory message.
#include "settings/config.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "calls.h"
#include "checks.h"
#include "screen/ansi.h"
#include "run/run.h"
#include "test_support.h"
#include "screen/screen.h"
#include "util/textio.h"

namespace {

// The messages as the sysop reads them, by error number.
const std::array<std::string, 10> kMessage = {
    "",
    "\xFE Path not configurated",
    "\xFE klor 1 not configurated",
    "\xFE klor 2 not configurated",
    "\xFE klor 3 not configurated",
    "\xFE klor 4 not configurated",
    "\xFE klor 5 not configurated",
    "\xFE BBSName not configurated",
    "\xFE String for NO UPLOADS TODAY not configurated",
    "\xFE Path to PCBoard Directory not configurated",
};
const std::string kTitle = "[Brindlemoor V0.12] By Kelvorandis for -=\xF0Marrowquist & Pellingo\xF0=-";

// A list directory and a PCBoard directory; the nine usual values point there.
struct Site {
  // Must stay the first member: the paths below are built from it, and members are initialised in
  // the order they are declared.
  TempDir root;
  std::string cnf = root / "UPL.CNF";
  std::string lists = root / "lists";
  std::string pcb = root / "pcb";
  std::vector<std::string> good;
  // Both directories are made because ConfigStage enters Path before it accepts a file. The
  // configuration itself is not written; each test does that.
  Site() {
    mkdir(lists.c_str(), 0755);
    mkdir(pcb.c_str(), 0755);
    // The order is that of the file's lines, 1 to 9, and Values returns the same order.
    good = {lists, "@X0B", "@X09", "@X0F", "@X01", "@X0E", "Test Board", "@X0ENO UPLOADS TODAY", pcb};
  }
  // The good values with some changed: {line number, new text}.
  std::vector<std::string> With(const std::vector<std::pair<int, std::string>>& changes) const {
    // Line numbers count from 1 and must lie within 1 to 9: {7, ""} empties element 6, the
    // BBSName. The change is made in a copy, so `good` serves the next case.
    std::vector<std::string> lines = good;
    for (const auto& [line, text] : changes) lines[static_cast<size_t>(line - 1)] = text;
    return lines;
  }
};

std::string Join(const std::vector<std::string>& lines, const std::string& end = "\r\n", size_t from = 0,
                 size_t to = SIZE_MAX) {
  std::string text;
  for (size_t i = from; i < lines.size() && i < to; ++i) text += lines[i] + end;
  return text;
}

// A configuration stage as the run reaches it: row 3 written, the cursor
// behind "Reading Config : ".
struct Stage {
  Screen screen;
  Config config;
  Outcome end;
};

// The two texts on row 3 take 2 and 17 columns, so the stage starts with the cursor in column 20.
// The tests rely on that when they check that success writes nothing.
Stage Read(const std::string& name) {
  Stage r;
  ClearScreen(r.screen);
  GotoXY(r.screen, 1, 3);
  SetColour(r.screen, kLightBlue);
  WriteText(r.screen, "\xFE ");
  SetColour(r.screen, kWhite);
  WriteText(r.screen, "Reading Config : ");
  TestDisk disk;
  r.end = ConfigStage(r.screen, disk, name, r.config);
  return r;
}

// The fields in line order, so that one comparison with Site::good or With covers all nine and
// shows a shifted line at once.
std::vector<std::string> Values(const Config& c) {
  return {c.Path, c.Klor1, c.Klor2, c.Klor3, c.Klor4, c.Klor5, c.BBSName, c.NoUploadsText, c.PCBoardPath};
}

// The header on row 4, one message per row from column 12, the cursor behind the last.
void ExpectErrorList(const Screen& s, const std::vector<int>& numbers) {
  // The cursor check below takes the last number, which an empty list does not have.
  ASSERT_FALSE(numbers.empty());
  ExpectAt(s, 1, 4, "\xFE ", kLightBlue);
  // The singular has two blanks, so the arrow stands in column 10 either way and the messages can
  // start in column 12.
  ExpectAt(s, 3, 4, numbers.size() == 1 ? "ERROR  \xAF" : "ERRORS \xAF", kYellow);
  EXPECT_EQ(CellAt(s, 11, 4).ch, ' ');
  for (size_t i = 0; i < numbers.size(); ++i) {
    // The first message shares row 4 with the header; the others stand below it with eleven blanks
    // in front.
    const int row = 4 + static_cast<int>(i);
    const std::string& message = kMessage[static_cast<size_t>(numbers[i])];
    ExpectAt(s, 12, row, message, kRed);
    // Offset 11 is column 12, and 69 columns are left to the edge: the rest of the row behind the
    // message must be blank.
    EXPECT_EQ(RowText(s, row).substr(11), Row(message).substr(0, 69)) << "row " << row;
    if (i > 0) {
      EXPECT_EQ(RowText(s, row).substr(0, 11), std::string(11, ' ')) << "row " << row;
    }
  }
  for (int row = 4 + static_cast<int>(numbers.size()); row <= 25; ++row) EXPECT_EQ(RowText(s, row), Row(""));
  // No line end follows the last message. For errors 3 and 8 the cursor is on row 5, and as
  // message 8 has 46 bytes, in column 12 + 46 = 58.
  ExpectCursor(s, 12 + static_cast<int>(kMessage[static_cast<size_t>(numbers.back())].size()),
               3 + static_cast<int>(numbers.size()));
  EXPECT_EQ(RowText(s, 3), Row("\xFE Reading Config : ")) << "row 3 stays as it was";
}

// Only for paths short enough to keep the message on row 4, where 31 bytes stand around the path;
// a longer one wraps and needs checks of its own. Unlike the error list, this message ends its
// line and leaves the colour white.
void ExpectDirectoryMessage(const Screen& s, const std::string& path) {
  ExpectAt(s, 1, 4, "\xFE", kLightBlue);
  ExpectAt(s, 2, 4, " Could not locate directory [" + path + "]", kLightRed);
  EXPECT_EQ(RowText(s, 4), Row("\xFE Could not locate directory [" + path + "]"));
  for (int row = 5; row <= 25; ++row) EXPECT_EQ(RowText(s, row), Row("")) << "row " << row;
  ExpectCursor(s, 1, 5);
  EXPECT_EQ(s.colour, kWhite);
}

void ExpectNoConfigScreen(const Screen& s) {
  EXPECT_EQ(RowText(s, 1), Row(std::string(5, ' ') + kTitle));
  ExpectAt(s, 6, 1, kTitle, kWhite);
  ExpectAt(s, 1, 2, "\xFE", kLightBlue);
  ExpectAt(s, 2, 2, " NO CONFIG FILE FOUND ", kLightRed);
  EXPECT_EQ(RowText(s, 2), Row("\xFE NO CONFIG FILE FOUND "));
  // Read had written "Reading Config : " on row 3, so a blank row 3 shows that the stage cleared
  // the screen before drawing this one.
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(RowText(s, row), Row("")) << "row " << row;
  ExpectCursor(s, 1, 3);
}

void ExpectExit1(const Outcome& end) {
  // Guards the two accesses below. A failed ASSERT leaves only this helper; the calling test goes
  // on with its screen checks.
  ASSERT_TRUE(end.has_value());
  EXPECT_EQ(end->exit_code, 1);
  EXPECT_FALSE(end->runtime_error);
}

TEST(ReadConfig, MissingValuesAreListed) {
  Site t;
  const std::vector<std::string>& g = t.good;
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<int> errors;
  };
  const std::vector<Case> cases = {
      {"empty file", "", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"a line end only", "\r\n", {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"Ctrl-Z first", "\x1a" + Join(g), {1, 2, 3, 4, 5, 6, 7, 8, 9}},
      {"one missing value", Join(t.With({{7, ""}})), {7}},
      {"the last value missing", Join(g, "\r\n", 0, 8), {9}},
      {"only Path empty", Join(t.With({{1, ""}})), {1}},
      {"Path empty with others missing", Join(t.With({{1, ""}, {4, ""}, {8, ""}})), {1, 4, 8}},
      {"lines 3 and 8 empty", Join(t.With({{3, ""}, {8, ""}})), {3, 8}},
      {"fewer than nine lines", Join(g, "\r\n", 0, 5), {6, 7, 8, 9}},
      {"Ctrl-Z before line 7", Join(g, "\r\n", 0, 6) + "\x1a" + Join(g, "\r\n", 6), {7, 8, 9}},
      {"Ctrl-Z inside line 7",
       Join(g, "\r\n", 0, 6) +
           "Te\x1a"
           "st Board\r\n" +
           Join(g, "\r\n", 7),
       {8, 9}},
      {"Ctrl-Z behind line 9's end", Join(g, "\r\n", 0, 8) + "\x1a" + g[8], {9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(t.cnf, c.bytes);
    const Stage r = Read(t.cnf);
    ExpectExit1(r.end);
    ExpectErrorList(r.screen, c.errors);
  }
}

TEST(ReadConfig, ValuesAreTakenAsTheyStand) {
  Site t;
  const std::vector<std::string>& g = t.good;
  std::vector<std::string> junk;
  for (int line = 10; line <= 40; ++line) junk.push_back(line % 3 == 0 ? "" : "junk line " + std::to_string(line));
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> values;
  };
  // Nothing is trimmed: blanks alone are a value. Values other than the two directories are cut
  // after 70 characters, and the rest of a long line must be skipped, or it would turn up as the
  // next value. The value with control bytes is given with its length because it holds a NUL,
  // where a plain literal would stop.
  const std::vector<Case> cases = {
      {"CR LF", Join(g), g},
      {"CR alone", Join(g, "\r"), g},
      {"LF alone", Join(g, "\n"), g},
      {"mixed line ends, the last line without one",
       Join(g, "\r", 0, 3) + Join(g, "\n", 3, 6) + Join(g, "\r\n", 6, 8) + g[8], g},
      {"lines 10 to 40 change nothing", Join(g) + Join(junk), g},
      {"blank-only values", Join(t.With({{2, "   "}, {7, " "}, {8, "\t"}})), t.With({{2, "   "}, {7, " "}, {8, "\t"}})},
      {"a line of 71 characters", Join(t.With({{7, std::string(70, 'N') + "X"}})), t.With({{7, std::string(70, 'N')}})},
      {"a line longer than any buffer", Join(t.With({{7, std::string(70, 'N') + std::string(200000, 'X')}})),
       t.With({{7, std::string(70, 'N')}})},
      {"control bytes in a value", Join(t.With({{7, std::string("\x1b[2J\x07\x00 Board", 13)}})),
       t.With({{7, std::string("\x1b[2J\x07\x00 Board", 13)}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(t.cnf, c.bytes);
    const Stage r = Read(t.cnf);
    EXPECT_FALSE(r.end.has_value());
    EXPECT_EQ(Values(r.config), c.values);
    EXPECT_EQ(RowText(r.screen, 4), Row("")) << "nothing written on success";
    // Still where Read left it, ready for the text that follows on row 3.
    ExpectCursor(r.screen, 20, 3);
  }
}

// The reader takes the file in blocks; a CR LF split between two
// blocks is still one line end.
TEST(ReadConfig, ALineEndAcrossABlockBoundaryIsOneLineEnd) {
  Site t;
  for (const size_t block : {kTextBufferSize, size_t{4096}, size_t{8192}}) {
    const size_t start = t.lists.size() + 2;  // where line 2 begins
    const std::string klor1 = "@X0B" + std::string(block - 1 - start - 4, 'k');
    WriteFile(t.cnf, Join(t.With({{2, klor1}})));
    const Stage r = Read(t.cnf);
    EXPECT_FALSE(r.end.has_value()) << "block " << block;
    EXPECT_EQ(Values(r.config), t.With({{2, klor1.substr(0, 70)}})) << "block " << block;
  }
}

TEST(ReadConfig, AFailedReadEndsTheRunWithItsErrorNumber) {
  Site t;
  WriteFile(t.cnf, Join(t.good));
  // Has to live until Read returns; the reads fail only while it is in scope.
  const Interposer fail(FailReadsOf("UPL.CNF", EIO));
  const Stage r = Read(t.cnf);
  ASSERT_TRUE(r.end.has_value());
  // A read that breaks off is a run-time error with its own number, neither a list of missing
  // values nor the screen for a file not found, which both end with 1.
  EXPECT_TRUE(r.end->runtime_error);
  EXPECT_EQ(r.end->exit_code, 100);
}

TEST(ReadConfig, ControlBytesAndLongPathsAreKeptWhole) {
  Site t;
  // Path and PCBoardPath are taken whole however long; a cut would name the
  // directory of the first 70 characters, which exists here too.
  std::string short_dir = t.root.path + "/";
  // Fills the name up to exactly 70 characters. The temporary directory's own path must be shorter
  // than that, since the subtraction is unsigned.
  short_dir += std::string(70 - short_dir.size(), 'L');
  const std::string long_dir = short_dir + "-and-more-" + std::string(200, 'M');
  ASSERT_EQ(mkdir(short_dir.c_str(), 0755), 0);
  ASSERT_EQ(mkdir(long_dir.c_str(), 0755), 0);
  // The directory given for PCBoard is not created, and the stage still succeeds: it stores that
  // path without entering it. BBSName stands beside the two paths to show that the cut still
  // applies elsewhere.
  WriteFile(t.cnf, Join(t.With({{1, long_dir}, {7, std::string(100, 'B')}, {9, long_dir + "/pcb"}})));
  Stage r = Read(t.cnf);
  EXPECT_FALSE(r.end.has_value());
  EXPECT_EQ(r.config.Path, long_dir);
  EXPECT_EQ(r.config.PCBoardPath, long_dir + "/pcb");
  EXPECT_EQ(r.config.BBSName, std::string(70, 'B')) << "the other values keep the cut";

  // A directory name holding an escape sequence is stored byte for byte.
  const std::string escape_dir = t.root / "\x1b[2J";
  // The directory really exists under this name, so the stage succeeds only if it enters it with
  // the bytes unchanged.
  ASSERT_EQ(mkdir(escape_dir.c_str(), 0755), 0);
  WriteFile(t.cnf, Join(t.With({{1, escape_dir}})));
  r = Read(t.cnf);
  EXPECT_FALSE(r.end.has_value());
  EXPECT_EQ(r.config.Path, escape_dir);
}

TEST(ReadConfig, APathThatCannotBeEnteredGetsTheDirectoryMessageOnly) {
  Site t;
  WriteFile(t.root / "afile", "");
  struct Case {
    const char* what;
    std::string bytes;
    std::string path;
  };
  const std::string nowhere = t.root / "nowhere";
  // Path is tried before missing values are reported: with other lines empty, only the directory
  // message appears. The blank behind an existing name belongs to the name, so trimming it would
  // wrongly succeed. A drive letter leads nowhere here, and the message repeats it as typed, in
  // its own case.
  const std::vector<Case> cases = {
      {"missing directory", Join(t.With({{1, nowhere}})), nowhere},
      {"missing directory, other lines empty", nowhere + "\r\n", nowhere},
      {"missing directory, then a missing value", Join(t.With({{1, nowhere}, {5, ""}})), nowhere},
      {"a file, not a directory", Join(t.With({{1, t.root / "afile"}})), t.root / "afile"},
      {"a blank behind the name", Join(t.With({{1, t.lists + " "}})), t.lists + " "},
      {"a drive alone", Join(t.With({{1, "C:"}})), "C:"},
      {"a lower-case drive", Join(t.With({{1, "c:"}})), "c:"},
      {"a drive and a directory", Join(t.With({{1, "C:\\LISTS"}})), "C:\\LISTS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(t.cnf, c.bytes);
    const Stage r = Read(t.cnf);
    ExpectExit1(r.end);
    ExpectDirectoryMessage(r.screen, c.path);
  }
}

TEST(ReadConfig, AnEscapeInThePathIsShownAsGlyphs) {
  Site t;
  const std::string path = t.root / "\x1b[2J";  // no such directory
  WriteFile(t.cnf, Join(t.With({{1, path}})));
  Stage r = Read(t.cnf);
  ExpectExit1(r.end);
  ExpectDirectoryMessage(r.screen, path);
  // On the terminal: one clear, the renderer's own, at the very start.
  AnsiState state;
  const std::string out = RenderChanges(r.screen, state);
  // The frame opens with the home sequence of three bytes, which puts the clear at offset 3. The
  // search from 4 then proves that the path added no second one.
  EXPECT_EQ(out.find("\x1b[2J"), 3u);
  EXPECT_EQ(out.find("\x1b[2J", 4), std::string::npos);
  // The last bracket is the message's own, closing the path.
  EXPECT_NE(out.find("\xE2\x86\x90[2J]"), std::string::npos) << "ESC drawn as its glyph";
}

TEST(ReadConfig, AReadOnlyConfigurationIsUsed) {
  Site t;
  WriteFile(t.cnf, Join(t.good));
  MakeReadOnly(t.cnf);
  const Stage r = Read(t.cnf);
  EXPECT_FALSE(r.end.has_value());
  EXPECT_EQ(Values(r.config), t.good);
}

TEST(ReadConfig, TheFileNameFollowsTheDosRules) {
  Site t;
  WriteFile(t.cnf, Join(t.good));
  // The file on disk is UPL.CNF; the names differ from it in case, and one uses a backslash as
  // separator.
  for (const std::string& name : {t.root / "upl.cnf", t.root.path + "\\Upl.Cnf"}) {
    const Stage r = Read(name);
    EXPECT_FALSE(r.end.has_value()) << name;
    EXPECT_EQ(Values(r.config), t.good) << name;
  }
}

TEST(ReadConfig, NothingReadableGivesTheNoConfigurationScreen) {
  Site t;
  const std::string fifo = t.root / "FIFO.CNF";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  Watchdog watchdog;  // opening the FIFO the ordinary way would block
  // A missing file, a directory, a FIFO and a path through a directory that does not exist are
  // among the names, and all must end the same way: exit code 1 and the cleared screen.
  for (const std::string& name : {t.root / "MISSING.CNF", t.lists, fifo, t.root / "nowhere/UPL.CNF", std::string(),
                                  std::string("C:\\PCB\\UPL.CNF")}) {
    SCOPED_TRACE("'" + name + "'");
    const Stage r = Read(name);
    ExpectExit1(r.end);
    ExpectNoConfigScreen(r.screen);
  }
}

TEST(ReadConfig, ThroughTheRun) {
  Site t;
  WriteFile(t.cnf, "");
  Console console;
  Ending end = RunUploads({t.cnf, "3"}, console);
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_FALSE(end.runtime_error);
  // This also checks that row 3 still reads as it does in the stage's own tests, so the run itself
  // must write what Read imitates.
  ExpectErrorList(console.screen, {1, 2, 3, 4, 5, 6, 7, 8, 9});

  // A fresh console, as the first one still holds the error list.
  Console missing;
  end = RunUploads({t.root / "MISSING.CNF", "3"}, missing);
  EXPECT_EQ(end.exit_code, 1);
  ExpectNoConfigScreen(missing.screen);
}

}  // namespace

namespace {

// A configuration file that is there but that this user may not read is no
// missing file: the run ends with 5 and erases nothing.
TEST(ReadConfig, AFileThisUserMayNotReadIsFiveAndErasesNothing) {
  // Root is needed to switch accounts, and root itself could read the file whatever its mode, so
  // the run has to happen as another user.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make a file of another account";
  TempDir root;
  // Lets the other account walk into the directory; otherwise the configuration would be out of
  // reach instead of unreadable.
  chmod(root.path.c_str(), 0755);
  const std::string lists = root / "lists";
  // Open to everyone, so that the other account could erase the old list if the run tried to. Only
  // then does its survival prove anything.
  ASSERT_EQ(mkdir(lists.c_str(), 0777), 0);
  WriteFile(lists + "/UPLOADS.1", "old list\r\n");
  const std::string cnf = root / "UPL.CNF";
  WriteFile(cnf, Join({lists, "@X0B", "@X09", "@X0F", "@X01", "@X0E", "Test Board", "NONE", lists}));
  ASSERT_EQ(chmod(cnf.c_str(), 0600), 0);
  // The lambda answers with a number instead of using EXPECT: 10 and 11 name the two ways to go
  // wrong, and any other value is the run's own exit code.
  const int code = AsNobody([&] {
    Console console;
    const Ending end = RunUploads({cnf, "0"}, console);
    if (!end.runtime_error) return 10;
    if (RowText(console.screen, 2).find("NO CONFIG") != std::string::npos) return 11;
    return end.exit_code;
  });
  EXPECT_EQ(code, 5) << "10: no run-time error line, 11: the no-configuration screen";
  EXPECT_EQ(ReadFile(lists + "/UPLOADS.1"), "old list\r\n");
}

// A NUL byte in a directory's value cuts nothing short: such a Path names no
// directory, and a Path of any length is shown whole.
TEST(ReadConfig, APathIsTakenWholeWithANulOrBeyondAnyLength) {
  Site t;
  // The part before the NUL is an existing directory. Cut there, the path would be entered and the
  // run would go on, so the refusal shows that it was used whole.
  const std::string with_nul = t.lists + std::string(1, '\0') + "junk";
  WriteFile(t.cnf, Join(t.With({{1, with_nul}})));
  Stage r = Read(t.cnf);
  ExpectExit1(r.end);
  // Compares just the 30 bytes in front of the path, which leaves open how a NUL is drawn.
  EXPECT_EQ(RowText(r.screen, 4).substr(0, 30), "\xFE Could not locate directory [");

  // Far more than the 2000 cells of the screen, so the message scrolls and only its tail can still
  // be seen.
  const std::string long_path = t.root / (std::string(70'000, 'L') + "-THE-END");
  WriteFile(t.cnf, Join(t.With({{1, long_path}})));
  r = Read(t.cnf);
  ExpectExit1(r.end);
  std::string shown;
  // The rows are joined because the ending may be split between two of them.
  for (int row = 1; row <= 25; ++row) shown += RowText(r.screen, row);
  EXPECT_NE(shown.find("-THE-END]"), std::string::npos) << "the message ends with the path's own end";
}

}  // namespace

namespace {

// ".." is the file system's: what stands before it must be a directory.
TEST(ReadConfig, DotDotIsResolvedByTheFileSystem) {
  Site t;
  WriteFile(t.root / "afile", "");
  WriteFile(t.cnf, Join(t.With({{1, t.lists + "/../lists"}})));
  Stage r = Read(t.cnf);
  EXPECT_FALSE(r.end.has_value());

  // Shortened as text, this would become the existing list directory and be accepted. The file
  // system refuses it because "afile" is no directory.
  const std::string through_a_file = t.root / "afile/../lists";
  WriteFile(t.cnf, Join(t.With({{1, through_a_file}})));
  r = Read(t.cnf);
  ExpectExit1(r.end);
  ExpectDirectoryMessage(r.screen, through_a_file);
}

}  // namespace
