// The tests of the Windows layer; the same program serves as the child that
// some tests start (an unfinished list, a stopped run, its own arguments).
#include <gtest/gtest.h>

#include "win_support.h"

int main(int argc, char** argv) {
  if (const int code = RunChildMode(argc, argv); code >= 0) return code;
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
