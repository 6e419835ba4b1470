// The leftovers a run erases on Windows, as on POSIX: another program's file
// shaped like a temporary and a running process's temporary stay.
#include <gtest/gtest.h>
#include <windows.h>

#include "leftovers.h"
#include "win_support.h"

namespace {

TEST(WinTemporary, ARunErasesOnlyTheTemporariesOfRunsThatEnded) {
  Child ended = StartChild(L"--child-arguments");
  const DWORD dead = GetProcessId(ended.process);
  ReadLine(ended);
  ASSERT_EQ(WaitChild(ended), 0u);
  Child running = StartChild(L"--child-wait");
  ASSERT_EQ(ReadLine(running), "ready");
  CheckOnlyDeadRunsTemporariesGo(GetProcessId(running.process), dead);
  EXPECT_EQ(WaitChild(running), 0u);
}

}  // namespace
