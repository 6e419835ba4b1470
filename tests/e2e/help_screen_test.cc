// The usage, the version and the dry run asked for on a terminal: printed on
// standard output, which the terminal shows, and no status screen drawn.
#include <gtest/gtest.h>

#include <string>

#include "board.h"
#include "runs.h"
#include "test_support.h"

namespace {

TEST(HelpOnTerminal, TheUsageIsPrintedAndNoScreenIsDrawn) {
  TempDir dir;
  for (const char* ask : {"--help", "--version"}) {
    SCOPED_TRACE(ask);
    TerminalOptions options;
    options.raw = true;
    const Pane screen = RunOnTerminal({ask}, dir.path, options);
    EXPECT_EQ(screen.exit_code, 0);
    const std::string first = screen.Row(1);
    if (std::string(ask) == "--help") {
      EXPECT_EQ(first, "usage: uploads [OPTION...] CONFIGFILE CONFERENCE") << screen.capture;
    } else {
      EXPECT_EQ(first.rfind("uploads ", 0), 0u) << screen.capture;
    }
    // No clear, no cursor addressing, no colour: nothing of the status screen.
    EXPECT_EQ(screen.raw.find("\x1b["), std::string::npos) << screen.capture;
    for (int row = 1; row <= kTerminalRows; ++row)
      EXPECT_EQ(screen.Row(row).find("Brindlemoor"), std::string::npos) << "row " << row;
  }
}

TEST(HelpOnTerminal, TheCheckPrintsItsLinesAndNoScreen) {
  Board board;
  WriteFile(board.List("UPLOADS.1"), "yesterday's list\r\n");
  TerminalOptions options;
  options.raw = true;
  const Pane screen = RunOnTerminal({"--check", board.config, "3"}, board.root.path, options);
  EXPECT_EQ(screen.exit_code, 0);
  EXPECT_EQ(screen.Row(1), "write UPLOADS.3 0 files 0 bytes") << screen.capture;
  EXPECT_EQ(screen.Row(2), "erase UPLOADS.1") << screen.capture;
  EXPECT_EQ(screen.raw.find("\x1b["), std::string::npos) << screen.capture;
  EXPECT_TRUE(PathExists(board.List("UPLOADS.1")));
}

}  // namespace
