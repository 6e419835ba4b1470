// What a sysop types by hand, without a terminal: the usage and the version
// asked for, and a board file that is not where the configuration says.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "fault_support.h"

namespace {

TEST(CommandLine, TheUsageAndTheVersionGoToStandardOutputAndTouchNothing) {
  Board board;
  WriteFile(board.List("UPLOADS.3"), "yesterday's list\r\n");
  const auto before = TreeSnapshot(board.root.path);
  for (const char* ask : {"--help", "-h", "/?", "--version"}) {
    SCOPED_TRACE(ask);
    ProcessOptions options;
    options.cwd = board.lists;
    const ProcessResult r = RunUploadsBinary({ask}, options);
    EXPECT_EQ(r.exit_code, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no screen is drawn";
    if (std::string(ask) == "--version") {
      EXPECT_EQ(r.out.rfind("uploads ", 0), 0u) << r.out;
      EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
    } else {
      EXPECT_EQ(r.out.rfind("usage: uploads [OPTION...] CONFIGFILE CONFERENCE\n", 0), 0u) << r.out;
    }
    EXPECT_EQ(TreeSnapshot(board.root.path), before);
  }
  // Any other single argument still lacks its second; a word like an option
  // that is none is named.
  ProcessResult r = RunUploadsBinary({"helpme"});
  EXPECT_TRUE(EndedWith(r, 1, Stdout::kEmpty));
  EXPECT_NE(r.err.find("TO FEW PARAMETERS!"), std::string::npos) << r.err;
  r = RunUploadsBinary({"--helpme", board.config, "3"});
  EXPECT_TRUE(EndedWith(r, 1, Stdout::kEmpty));
  EXPECT_NE(r.err.find("INVALID OPTION --helpme"), std::string::npos) << r.err;
  EXPECT_EQ(TreeSnapshot(board.root.path), before);
}

// The usage or the version that cannot be written is no answer: 1, and one
// line on standard error with the system's reason.
TEST(CommandLine, TheUsageAndTheVersionThatCannotBeWrittenEndWithOne) {
  struct Case {
    const char* what;
    ProcessOptions options;
    std::string reason;
  };
  ProcessOptions full;
  full.stdout_file = "/dev/full";
  ProcessOptions gone;
  gone.stdout_closed = true;
  const Case cases[] = {{"a full device", full, std::strerror(ENOSPC)}, {"a reader gone", gone, std::strerror(EPIPE)}};
  for (const Case& c : cases) {
    for (const char* ask : {"--help", "--version"}) {
      SCOPED_TRACE(std::string(ask) + " to " + c.what);
      const ProcessResult r = RunUploadsBinary({ask}, c.options);
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, "uploads: standard output: " + c.reason + "\n");
    }
  }
}

TEST(CommandLine, AMissingBoardFileIsNamedOnStandardError) {
  Board board;
  std::filesystem::remove(board.pcb + "/PCBOARD.DAT");
  WriteFile(board.List("FILES.3"), UploadLines(2));
  const ProcessResult r = RunUploadsBinary({board.config, "3"});
  EXPECT_TRUE(EndedWith(r, 2, Stdout::kEmpty));
  EXPECT_NE(r.err.find("INVALID CONFERENCE 3"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("Could not find [" + board.pcb + "\\PCBOARD.DAT]"), std::string::npos) << r.err;
  EXPECT_EQ(DirectoryNames(board.lists), std::vector<std::string>{"FILES.3"});
}

}  // namespace
