// The leftovers a run erases on Windows, as on POSIX: by their writer's lock,
// not by the process their names give, which here is a running child's.
#include <gtest/gtest.h>
#include <windows.h>

#include "leftovers.h"
#include "win_support.h"

namespace {

TEST(WinTemporary, LeftoversGoByTheirWritersLocksNotByTheirProcess) {
  Child running = StartChild(L"--child-wait");
  ASSERT_EQ(ReadLine(running), "ready");
  CheckLeftoversGoByTheirWritersLocks(GetProcessId(running.process));
  EXPECT_EQ(WaitChild(running), 0u);
}

}  // namespace
