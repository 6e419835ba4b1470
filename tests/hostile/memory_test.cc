// A run under a limit of its address space, as a scheduler may set one: it
// works, or it ends with a run-time error line (203 when the heap ran out);
// it never aborts and never leaves a temporary. Below what the loaded
// program needs, the dynamic loader's verdict is its own, not the run's.
#include <sys/resource.h>

#include <map>
#include <regex>
#include <string>
#include <vector>

#include "hostile_support.h"

namespace {

TEST(Hostile, UnderEveryAddressSpaceLimitTheRunWorksOrSaysWhy) {
  // The sanitizers' shadow memory needs far more than any of these limits.
  if (kSanitized) GTEST_SKIP() << "an AddressSanitizer build cannot start under an address-space limit";
  Board board;
  WriteFile(board.List("FILES.3"), UploadLines(20'000));
  WriteFile(board.List("SIZE.3"), "1000\r\n2000\r\n");
  const std::string expected = ExpectedList(20'000, "     3.000");
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));
  const std::vector<std::string> input_names = {"FILES.3", "SIZE.3"};

  ProcessOptions options;
  options.use_wrapper = false;  // valgrind itself cannot start under these limits
  // Where the loaded program can run at all: its --version works there.
  const long loaded = LowestWorkingAddressSpace(UploadsBinary(), {"--version"}, 64L << 10, 64L << 20);
  ASSERT_GT(loaded, 0) << "uploads does not start under 64 MiB";
  int worked = 0, failed = 0, refused = 0;
  for (long limit = loaded; limit <= loaded + (10L << 20); limit += 16L << 10) {
    SCOPED_TRACE(testing::Message() << "address space " << limit / 1024 << " KiB");
    options.address_space_limit = limit;
    // Where a run under a lower limit worked, its list stands: a failed run
    // must leave it as it was. Where the mappings fall decides too, so a
    // limit may fail after a lower one worked.
    const std::map<std::string, std::string> before = TreeSnapshot(board.lists);
    const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);
    ASSERT_EQ(r.signal, 0) << "the run died; stderr: " << r.err;
    ASSERT_FALSE(r.timed_out);
    EXPECT_TRUE(Unchanged(inputs));
    std::vector<std::string> names = DirectoryNames(board.lists);
    if (r.exit_code == 127 && r.out.empty()) {
      // The loader's 127 (a run never ends with it) before a byte of output:
      // its mappings fell less well than in the run measured. The program
      // never ran, nothing changed.
      ++refused;
      EXPECT_EQ(TreeSnapshot(board.lists), before);
      continue;
    }
    if (r.exit_code == 0) {
      ++worked;
      EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
      EXPECT_EQ(names, (std::vector<std::string>{"FILES.3", "SIZE.3", "UPLOADS.3"}));
      EXPECT_TRUE(ReadFile(board.List("UPLOADS.3")) == expected) << "the list is not whole";
    } else {
      ++failed;
      if (r.exit_code == 203 && r.err.empty()) {
        // Out of memory even the screen's text for standard error may not be had.
        EXPECT_TRUE(std::regex_match(r.out, std::regex("Runtime error 203 at [0-9A-F]{4}:[0-9A-F]{4}\\.\n"))) << r.out;
      } else {
        EXPECT_TRUE(EndedWith(r, r.exit_code, Stdout::kRuntimeError));
      }
      EXPECT_EQ(TreeSnapshot(board.lists), before) << "a failed run leaves the list directory as it was";
    }
  }
  RecordProperty("worked", worked);
  RecordProperty("ran out", failed);
  RecordProperty("could not start", refused);
  EXPECT_GT(worked, 0) << "no limit let the run work";
}

}  // namespace
