#include <gtest/gtest.h>

#include "run/run.h"
#include "test_support.h"

TEST(Smoke, NoArgumentsEndsWithOne) {
  Console console;
  const Ending end = RunUploads({}, console);
  EXPECT_EQ(end.exit_code, 1);
}
