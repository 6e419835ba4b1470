// The real viewer without a terminal: what it writes to a pipe, its
// messages and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "view_support.h"

namespace {

// Takes the glyph as a string because a box glyph is three bytes in UTF-8, which the repeating
// constructor of std::string cannot take. Zero times gives an empty string.
std::string Repeat(const std::string& glyph, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += glyph;
  return out;
}

// The example list as a caller without colour sees it.
const std::string kExamplePlain =
    "[Brindlemoor V0.12 For The Harbour Light BBS -=\u2261Marrowquist\u2261=- '95]\n"
    "\n"
    "\u250c\u2500" + Repeat("\u2550", 67) + "\u2500\u2510\n"
    "\u2502 \u00bb [TETRIX21.ZIP] \u03c6 [ANSIVIEW.ARJ] \u03c6 [QMODEM45.ZIP] \u03c6 [DOOMWAD3.ZIP] \u2502\n"
    "\u2502 \u00bb [BWAVE210.ZIP] \u03c6 [    MAPS.LZH] \u03c6 [ PKZ204G.EXE] \u03c6 [ GIFVU11.ZIP] \u2502\n"
    "\u2502 \u00bb [TSR-UTIL.ZIP] \u03c6 [NEWS1222.TXT] \u03c6 [  README.1ST] \u03c6 [ SNDCARD.ZIP] \u2502\n"
    "\u2514\u2500" + Repeat("\u2550", 51) + "By Kelvorandis\u2550\u2550\u2500\u2518\n"
    "\n"
    "Total Size \u00bb [ 3.909.810] Bytes Uploaded\n";

// The example list in 7 bits.
const std::string kExampleAscii =
    "[Brindlemoor V0.12 For The Harbour Light BBS -=?Marrowquist?=- '95]\n"
    "\n"
    "+-" + std::string(67, '=') + "-+\n"
    "| ? [TETRIX21.ZIP] ? [ANSIVIEW.ARJ] ? [QMODEM45.ZIP] ? [DOOMWAD3.ZIP] |\n"
    "| ? [BWAVE210.ZIP] ? [    MAPS.LZH] ? [ PKZ204G.EXE] ? [ GIFVU11.ZIP] |\n"
    "| ? [TSR-UTIL.ZIP] ? [NEWS1222.TXT] ? [  README.1ST] ? [ SNDCARD.ZIP] |\n"
    "+-" + std::string(51, '=') + "By Kelvorandis==-+\n"
    "\n"
    "Total Size ? [ 3.909.810] Bytes Uploaded\n";

// The lines of an output, each without its line end.
std::vector<std::string> Lines(const std::string& out) {
  // "a\nb" and "a\nb\n" both give two lines, and an empty output gives none. An empty line between
  // two line ends is kept, so row numbers stay those of the output.
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end = out.find('\n'); end != std::string::npos; end = out.find('\n', start)) {
    lines.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  // Text after the last line end is a line too; an output that ends in a line end adds no empty
  // one.
  if (start < out.size()) lines.push_back(out.substr(start));
  return lines;
}

// The columns of UTF-8 text: one a code point.
size_t Columns(const std::string& text) {
  // Counts the bytes that are not continuation bytes, those of the form 10xxxxxx. The double line
  // U+2550 is E2 95 90, so only its E2 counts and it is one column.
  return static_cast<size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; }));
}

// The ANSI form less its SGR sequences, which go to `sgrs`.
std::string WithoutSgr(const std::string& ansi, std::string& sgrs) {
  // Splits the text in two: "\x1b[93;44m+" adds eight bytes to `sgrs` and returns "+". `sgrs` is
  // appended to and not cleared, so the caller passes an empty string.
  std::string text;
  for (size_t at = 0; at < ansi.size(); ++at) {
    if (ansi[at] == '\x1b') {
      const size_t end = ansi.find('m', at);
      sgrs += ansi.substr(at, end + 1 - at);
      // Leaves the index on the closing 'm'; the loop's own step then moves to the byte after the
      // sequence.
      at = end;
    } else {
      text += ansi[at];
    }
  }
  return text;
}

TEST(Pipe, PlainUnlessColoursAreAskedFor) {
  // NO_COLOR unset and a colour terminal named: still a pipe, so plain.
  const ProcessResult plain = RunViewer({DataFile("UPLOADS.3")}, {"NO_COLOR", "TERM=xterm"});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.out, kExamplePlain);
  EXPECT_EQ(plain.err, "");

  // Asking for the plain form gives the same bytes as the default on a pipe.
  EXPECT_EQ(RunViewer({"--plain", DataFile("UPLOADS.3")}).out, kExamplePlain);

  // An explicit --ansi wins over NO_COLOR, and over the output being a pipe.
  const ProcessResult ansi = RunViewer({"--ansi", DataFile("UPLOADS.3")}, {"NO_COLOR=1"});
  EXPECT_EQ(ansi.exit_code, 0);
  // Searching backwards from position 0 can match only there, so this tests the beginning of the
  // output without scanning the rest.
  EXPECT_EQ(ansi.out.rfind("\x1b[96;40m[\x1b[94;40mBrindlemoor", 0), 0u) << ansi.out.substr(0, 40);
  // The reset is four bytes long and must be the very last thing written, so that no colour is
  // left on after the list.
  EXPECT_EQ(ansi.out.substr(ansi.out.size() - 4), "\x1b[0m");
}

// A list of today's names, long ones over several places of a row and
// UTF-8 ones written in code page 437, shows whole in every form, in 7 bits
// too: every row of the box 71 columns, the glyphs of its names those of
// code page 437.
TEST(Pipe, AListOfLongAndUtf8NamesShowsWhole) {
  // A place is 12 columns wide and the separator with its brackets 5, so a name over two places
  // has 12 + 17 = 29. The long name has 63, and 5 columns before it and 3 after make 71. The last
  // row has one place free, filled with 17 blanks.
  const std::string rows =
      "\u2502 \u00bb [TETRIX21.ZIP] \u03c6 [   M\u00dcSIC.MOD] \u03c6 [         DEMO-OF-THE-YEAR.ZIP] \u2502\n"
      "\u2502 \u00bb [THE_VERY_LONG_LINUX_UPLOAD_NAME~_DEMO_FROM_THE_YEAR_2026.TAR.GZ] \u2502\n"
      "\u2502 \u00bb [  STRA\u00dfE.TXT] \u03c6 [      __.TXT] \u03c6 [  README.1ST]                  \u2502\n";
  const ProcessResult plain = RunViewer({"--plain", DataFile("UPLOADS.long")});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_NE(plain.out.find(rows), std::string::npos) << plain.out;
  // On a terminal of 80 columns no row wraps: each is one line of the ANSI form.
  const ProcessResult ansi = RunViewer({"--ansi", DataFile("UPLOADS.long")});
  EXPECT_EQ(ansi.exit_code, 0);
  // A wrapped row would add a line end, so equal counts show that the colour form breaks no row
  // the plain form keeps whole.
  EXPECT_EQ(std::count(ansi.out.begin(), ansi.out.end(), '\n'), std::count(plain.out.begin(), plain.out.end(), '\n'));
  // Looks for the name alone, not the row: colour sequences may stand between a bracket and its
  // name, as they do at the start of the example list. The page below is searched by name for the
  // same reason, its spans taking the place of the sequences.
  EXPECT_NE(ansi.out.find("M\u00dcSIC.MOD"), std::string::npos);
  const ProcessResult html = RunViewer({"--html", DataFile("UPLOADS.long")});
  EXPECT_EQ(html.exit_code, 0);
  EXPECT_NE(html.out.find("THE_VERY_LONG_LINUX_UPLOAD_NAME~_DEMO_FROM_THE_YEAR_2026.TAR.GZ"), std::string::npos);
  EXPECT_NE(html.out.find("STRA\u00dfE.TXT"), std::string::npos);
  const ProcessResult ascii = RunViewer({"--ascii", DataFile("UPLOADS.long")});
  EXPECT_EQ(ascii.exit_code, 0);
  // Whole rows can be compared again, as this form has no colours. The frame becomes '|', the two
  // signs between the names become '?', and the sharp s below becomes a single 's', which keeps
  // the widths.
  EXPECT_NE(ascii.out.find("| ? [THE_VERY_LONG_LINUX_UPLOAD_NAME~_DEMO_FROM_THE_YEAR_2026.TAR.GZ] |\n"),
            std::string::npos);
  EXPECT_NE(ascii.out.find("| ? [  STRAsE.TXT] ? [      __.TXT] ? [  README.1ST]                  |\n"),
            std::string::npos)
      << ascii.out;
}

TEST(Ascii, TheExampleListInSevenBits) {
  const ProcessResult example = RunViewer({"--ascii", DataFile("UPLOADS.3")});
  EXPECT_EQ(example.exit_code, 0);
  EXPECT_EQ(example.out, kExampleAscii);
  EXPECT_EQ(example.err, "");
}

// Every list of the tests through --ascii, alone and with --ansi: 7-bit,
// in the rows of --plain and their widths; with --ansi, the colours of
// --ansi and the text of --ascii.
TEST(Ascii, EveryListOfTheTestsIsSevenBitInThePlainLayout) {
  const std::vector<std::string> lists = ListsOfTheTests();
  // Without a lower bound, an empty or misplaced set of lists would let the loop below pass with
  // nothing checked.
  ASSERT_GE(lists.size(), 10u);
  for (const std::string& list : lists) {
    SCOPED_TRACE(list);
    const ProcessResult plain = RunViewer({"--plain", list});
    const ProcessResult ansi = RunViewer({"--ansi", list});
    const ProcessResult ascii = RunViewer({"--ascii", list});
    const ProcessResult coloured = RunViewer({"--ascii", "--ansi", list});
    // A failed run makes the comparisons below pointless, so it ends the whole test here, later
    // lists included, and shows what the viewer wrote to standard error.
    for (const ProcessResult* run : {&plain, &ansi, &ascii, &coloured}) ASSERT_EQ(run->exit_code, 0) << run->err;
    for (const ProcessResult* run : {&ascii, &coloured}) {
      const auto high = std::find_if(run->out.begin(), run->out.end(), [](char c) { return (c & 0x80) != 0; });
      EXPECT_EQ(high, run->out.end()) << "a byte above 0x7F at " << (high - run->out.begin());
    }
    // Both start empty for each list because WithoutSgr appends.
    std::string ansi_sgrs, coloured_sgrs;
    // Called only for the sequences; the text it returns is UTF-8 and is not needed here.
    WithoutSgr(ansi.out, ansi_sgrs);
    EXPECT_EQ(WithoutSgr(coloured.out, coloured_sgrs), ascii.out);
    // Compares the sequences joined in order. It shows the same colours in the same succession,
    // not where in the text each one stands.
    EXPECT_EQ(coloured_sgrs, ansi_sgrs);
    const std::vector<std::string> plain_rows = Lines(plain.out), ascii_rows = Lines(ascii.out);
    // Has to stop the test on a difference, since the loop below indexes both vectors by the rows
    // of one.
    ASSERT_EQ(ascii_rows.size(), plain_rows.size());
    for (size_t row = 0; row < plain_rows.size(); ++row)
      EXPECT_EQ(ascii_rows[row].size(), Columns(plain_rows[row])) << "row " << row + 1 << ": " << ascii_rows[row];
  }
}

TEST(Pipe, StandardInputAsDash) {
  // The colour code leaves no trace in the plain form, CR LF becomes one line end, and Ctrl-Z ends
  // the text, so "ignored" is not shown. The last line gets a line end though the input has none.
  const ProcessResult run = RunViewer({"--plain", "-"}, {}, "@X0EHi\r\nthere\x1aignored");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Hi\nthere\n");
}

TEST(Pipe, HtmlPageOfSeveralFiles) {
  TempDir dir;
  // Colour 4F has a background other than black, so its span carries b4 beside fF, while the 0B
  // and 09 of the list give fB and f9 alone. The angle brackets check that text is escaped.
  WriteFile(dir / "second", "@X4F<b>");
  const ProcessResult run = RunViewer({"--html", DataFile("UPLOADS.3"), dir / "second"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(run.out.find("<pre>\n<span class=\"fB\">[</span><span class=\"f9\">Brindlemoor"), std::string::npos);
  EXPECT_NE(run.out.find("<pre>\n<span class=\"fF b4\">&lt;b&gt;</span>\n</pre>"), std::string::npos);
  // The names without their directories.
  EXPECT_NE(run.out.find("<title>UPLOADS.3, second</title>"), std::string::npos);
}

TEST(Errors, AFileThatCannotBeReadIsNamedAndTheOthersStillShow) {
  TempDir dir;
  WriteFile(dir / "one", "one\r\n");
  WriteFile(dir / "two", "two\r\n");
  // Only the path is made up; no such file is created.
  const std::string missing = dir / "missing";
  // The two bad arguments stand between the good ones, so the output shows that reading goes on
  // after each failure. The second is the directory itself.
  const ProcessResult run = RunViewer({"--plain", dir / "one", missing, dir.path, dir / "two"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "one\ntwo\n");
  // The messages come in the order of the arguments, each with the path as it was given.
  EXPECT_EQ(run.err, "uploads-view: " + missing + ": No such file or directory\n" + "uploads-view: " + dir.path +
                         ": Is a directory\n");
}

TEST(Errors, UsageErrorsExitWithTwoAndWriteNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{}, "uploads-view: no FILE given\n"},
      {{"--colour", DataFile("UPLOADS.3")}, "uploads-view: unknown option '--colour'\n"},
      {{"--plain", "--ansi", DataFile("UPLOADS.3")}, "uploads-view: --ansi, --plain and --html exclude each other\n"},
      {{"--html", "--ascii", DataFile("UPLOADS.3")}, "uploads-view: --ascii and --html exclude each other\n"},
  };
  // Each message is followed by the same hint, added here so that the table holds only what
  // differs.
  for (const Case& c : cases) {
    const ProcessResult run = RunViewer(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(run.err, c.message + "Try 'uploads-view --help' for more information.\n");
  }
}

TEST(Errors, AFullDiskForStandardOutput) {
  // Starts from the viewer's usual options and changes only where standard output goes, so it
  // calls RunProcess itself.
  ProcessOptions options = ViewerOptions();
  // A Linux device on which every write fails with ENOSPC, as on a full disk. The file itself
  // reads well, so the exit code of 1 comes from the output alone.
  options.stdout_file = "/dev/full";
  const ProcessResult run = RunProcess(ViewBinary(), {DataFile("UPLOADS.3")}, options);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "uploads-view: standard output: No space left on device\n");
}

TEST(Informational, HelpAndVersion) {
  const ProcessResult help = RunViewer({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: uploads-view [--ansi | --plain | --html] [--ascii] [--output FILE]\n", 0), 0u);
  // Readable on the terminals --ascii is for.
  EXPECT_EQ(std::find_if(help.out.begin(), help.out.end(), [](char c) { return (c & 0x80) != 0; }), help.out.end());
  EXPECT_EQ(help.err, "");
  // The missing file draws no complaint: the version is printed and the exit code stays 0.
  const ProcessResult version = RunViewer({"--version", "no-such-file"});
  EXPECT_EQ(version.exit_code, 0);
  // UPLOADS_VERSION must be a macro for a string literal, as it is joined to its neighbours at
  // compile time.
  EXPECT_EQ(version.out, "uploads-view (uploads) " UPLOADS_VERSION "\n");
}

}  // namespace
