/*
 * Plants four temporaries in a board's list directory, does one run for conference 3, and checks
 * which of them survive and that the new list stands.
 */
#include "leftovers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board.h"
#include "run/run.h"

void CheckOnlyDeadRunsTemporariesGo(uint64_t live_pid, uint64_t dead_pid) {
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  const std::string other = ".report.1-0123456789abcdef.tmp";
  const std::string other_upper = ".UPLOADS.3.TXT.1-0123456789abcdef.tmp";  // no conference number there
  const std::string live = ".UPLOADS.3." + std::to_string(live_pid) + "-0123456789abcdef.tmp";
  // This name is in lower case while the live one is in upper case, so a sweep that knew only the
  // upper-case spelling would fail the check.
  const std::string dead = ".uploads.3." + std::to_string(dead_pid) + "-fedcba9876543210.tmp";
  for (const std::string& name : {other, other_upper, live, dead}) WriteFile(board.List(name), "someone's\r\n");

  Console console;
  const Ending end = RunUploads({board.config, "3"}, console);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.runtime_error);
  for (const std::string& name : {other, other_upper, live}) {
    EXPECT_TRUE(PathExists(board.List(name))) << name << " was erased";
    // Existence alone would miss a survivor that was truncated or rewritten.
    EXPECT_EQ(ReadFile(board.List(name)), "someone's\r\n") << name;
  }
  EXPECT_FALSE(PathExists(board.List(dead))) << "the dead run's temporary stays";
  EXPECT_TRUE(PathExists(board.List("UPLOADS.3")));
}
