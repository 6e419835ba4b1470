// The sysop's terminal after a run that a signal ended while it wrote a long
// list: the terminal's own colour is back and the cursor stands on a line of
// its own, so what the shell prints next looks as it always does.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "board.h"
#include "test_support.h"
#include "runs.h"

namespace {

std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

struct SignalCase {
  const char* name;
  int signal;
};

class SignalOnTerminal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(SignalOnTerminal, LeavesTheTerminalInItsOwnColour) {
  Board board;
  std::string files;
  char line[32];
  for (int i = 1; i <= 2'000'000; ++i) {
    std::snprintf(line, sizeof line, "C:\\UP\\F%07d.ZIP\r\n", i);
    files += line;
  }
  WriteFile(board.List("FILES.3"), files);

  bool sent = false;
  Pane s;
  for (int attempt = 0; attempt < 5 && !sent; ++attempt)
    s = RunOnTerminalAndSignal({board.config, "3"}, board.root.path, board.lists, GetParam().signal, sent);
  ASSERT_TRUE(sent) << "every run ended before it could be interrupted";

  EXPECT_EQ(s.exit_code, 128 + GetParam().signal);
  // The shell's text: at the start of a line, in the terminal's own colour.
  int row = 0;
  for (int r = 1; r <= kTerminalRows; ++r)
    if (s.Row(r).find(kAfterTheRun) != std::string::npos) row = r;
  ASSERT_NE(row, 0) << "capture:\n" << s.capture;
  EXPECT_EQ(s.Row(row), kAfterTheRun) << "capture:\n" << s.capture;
  EXPECT_TRUE(InColour(s, row, 1, kTerminalColumns, kDefaultColour));
  EXPECT_EQ(Names(board.lists), (std::vector<std::string>{"FILES.3"}));
}

INSTANTIATE_TEST_SUITE_P(Terminal, SignalOnTerminal,
                         ::testing::Values(SignalCase{"Interrupt", SIGINT}, SignalCase{"Termination", SIGTERM},
                                           SignalCase{"Hangup", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
