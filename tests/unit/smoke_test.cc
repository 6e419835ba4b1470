/*
 * Checks that a run without arguments ends with exit code 1 and that the binary, given a config
 * and conference 3, writes UPLOADS.3 from FILES.3.
 */
#include <gtest/gtest.h>

#include "run/run.h"
#include "test_support.h"
#include "board.h"
#include "runs.h"

TEST(Smoke, NoArgumentsEndsWithOne) {
  Console console;
  const Ending end = RunUploads({}, console);
  EXPECT_EQ(end.exit_code, 1);
}

TEST(Smoke, BinaryWritesTheList) {
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  const ProcessResult r = RunUploadsBinary({board.config, "3"});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  EXPECT_TRUE(PathExists(board.List("UPLOADS.3")));
}
