// A range of two thousand million conferences on a board that has them,
// under a scheduler's limit of the address space: the run holds the range as
// it was given, so memory never runs out; a list directory too small for that
// many lists stops it on the way with the error of the failed step, and
// nothing is erased.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "hostile_support.h"

namespace {

constexpr int kHighConference = 2'000'000'000;
// Far below the four bytes a conference that a range spelled out would take.
constexpr long kAddressSpace = 256L << 20;

TEST(Hostile, AHugeRangeFailsOnAFullDiskNotForMemoryAndErasesNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to mount a small file system";
  Board board(kHighConference);
  const SmallFileSystem small(board.lists);
  if (!small.mounted) GTEST_SKIP() << "cannot mount a file system here: " << std::strerror(errno);
  // Two old lists in the range, one above it that the sweep would take.
  for (const char* name : {"UPLOADS.0", "UPLOADS.5", "UPLOADS.2000000000"})
    WriteFile(board.List(name), std::string("@X0Byesterday's ") + name + "\r\n");
  const std::map<std::string, std::string> before = TreeSnapshot(board.lists);

  ProcessOptions options;
  // An AddressSanitizer build cannot start under the limit; it still shows
  // that nothing is spelled out and nothing erased.
  if (!kSanitized) options.address_space_limit = kAddressSpace;
  options.use_wrapper = false;  // valgrind itself cannot start under this limit
  const ProcessResult r = RunUploadsBinary({board.config, "0-1999999999"}, options);

  EXPECT_NE(r.exit_code, 203) << "memory ran out; stdout: " << r.out;
  EXPECT_TRUE(EndedWith(r, 101, Stdout::kRuntimeError)) << "the full disk's write error";
  EXPECT_EQ(TreeSnapshot(board.lists), before) << "an old list erased or changed, or a temporary left";
}

}  // namespace
