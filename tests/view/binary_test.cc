// The real viewer without a terminal: what it writes to a pipe, its
// messages and exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "view_support.h"

namespace {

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

TEST(Pipe, PlainUnlessColoursAreAskedFor) {
  // NO_COLOR unset and a colour terminal named: still a pipe, so plain.
  const ProcessResult plain = RunViewer({DataFile("UPLOADS.3")}, {"NO_COLOR", "TERM=xterm"});
  EXPECT_EQ(plain.exit_code, 0);
  EXPECT_EQ(plain.out, kExamplePlain);
  EXPECT_EQ(plain.err, "");

  EXPECT_EQ(RunViewer({"--plain", DataFile("UPLOADS.3")}).out, kExamplePlain);

  const ProcessResult ansi = RunViewer({"--ansi", DataFile("UPLOADS.3")}, {"NO_COLOR=1"});
  EXPECT_EQ(ansi.exit_code, 0);
  EXPECT_EQ(ansi.out.rfind("\x1b[96;40m[\x1b[94;40mBrindlemoor", 0), 0u) << ansi.out.substr(0, 40);
  EXPECT_EQ(ansi.out.substr(ansi.out.size() - 4), "\x1b[0m");
}

// A list of today's names, long ones over several places of a row and
// UTF-8 ones written in code page 437, shows whole in every form: every row
// of the box 71 columns, the glyphs of its names those of code page 437.
TEST(Pipe, AListOfLongAndUtf8NamesShowsWhole) {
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
  EXPECT_EQ(std::count(ansi.out.begin(), ansi.out.end(), '\n'), std::count(plain.out.begin(), plain.out.end(), '\n'));
  EXPECT_NE(ansi.out.find("M\u00dcSIC.MOD"), std::string::npos);
  const ProcessResult html = RunViewer({"--html", DataFile("UPLOADS.long")});
  EXPECT_EQ(html.exit_code, 0);
  EXPECT_NE(html.out.find("THE_VERY_LONG_LINUX_UPLOAD_NAME~_DEMO_FROM_THE_YEAR_2026.TAR.GZ"), std::string::npos);
  EXPECT_NE(html.out.find("STRA\u00dfE.TXT"), std::string::npos);
}

TEST(Pipe, StandardInputAsDash) {
  const ProcessResult run = RunViewer({"--plain", "-"}, {}, "@X0EHi\r\nthere\x1aignored");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "Hi\nthere\n");
}

TEST(Pipe, HtmlPageOfSeveralFiles) {
  TempDir dir;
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
  const std::string missing = dir / "missing";
  const ProcessResult run = RunViewer({"--plain", dir / "one", missing, dir.path, dir / "two"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.out, "one\ntwo\n");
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
  };
  for (const Case& c : cases) {
    const ProcessResult run = RunViewer(c.args);
    EXPECT_EQ(run.exit_code, 2) << c.message;
    EXPECT_EQ(run.out, "") << c.message;
    EXPECT_EQ(run.err, c.message + "Try 'uploads-view --help' for more information.\n");
  }
}

TEST(Errors, AFullDiskForStandardOutput) {
  ProcessOptions options = ViewerOptions();
  options.stdout_file = "/dev/full";
  const ProcessResult run = RunProcess(ViewBinary(), {DataFile("UPLOADS.3")}, options);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, "uploads-view: standard output: No space left on device\n");
}

TEST(Informational, HelpAndVersion) {
  const ProcessResult help = RunViewer({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.rfind("Usage: uploads-view [--ansi | --plain | --html] [--output FILE] FILE...\n", 0), 0u);
  EXPECT_EQ(help.err, "");
  const ProcessResult version = RunViewer({"--version", "no-such-file"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "uploads-view (uploads) " UPLOADS_VERSION "\n");
}

}  // namespace
