// Input files that are no plain files, or far beyond any sane size: other
// software on the board may leave a FIFO, a directory or a link to a device
// where a work file belongs. The nightly run must never wait on one.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "fault_support.h"

namespace {

// A generous limit: a run that waits on an input would sit here until killed.
constexpr int kHangSeconds = 60;

enum class Role { kConfig, kBoardFile, kFiles, kSizes };
enum class Kind { kFifo, kDirectory, kLinkToZero, kLinkToTty, kLinkToPty };

std::string RoleName(Role role) {
  switch (role) {
    case Role::kConfig: return "Config";
    case Role::kBoardFile: return "BoardFile";
    case Role::kFiles: return "Files";
    case Role::kSizes: return "Sizes";
  }
  return "";
}

std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::kFifo: return "Fifo";
    case Kind::kDirectory: return "Directory";
    case Kind::kLinkToZero: return "LinkToDevZero";
    case Kind::kLinkToTty: return "LinkToDevTty";
    case Kind::kLinkToPty: return "LinkToTerminal";
  }
  return "";
}

// A pseudo-terminal whose slave side nobody writes to: a read from it blocks.
struct Pty {
  int master = -1;
  std::string slave;
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) slave = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
};

void PrintTo(Role role, std::ostream* os) { *os << RoleName(role); }
void PrintTo(Kind kind, std::ostream* os) { *os << KindName(kind); }

using SpecialCase = std::tuple<Role, Kind>;

class SpecialInput : public testing::TestWithParam<SpecialCase> {};

// A FIFO, directory or device in place of an input is never opened and counts
// as absent: no configuration (1), an empty PCBOARD.DAT (highest conference 0,
// so conference 3 is refused: 2), no FILES.3 (the empty-day list), no SIZE.3
// (total 0).
TEST_P(SpecialInput, NeverBlocksAndCountsAsAbsent) {
  const auto [role, kind] = GetParam();
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\nC:\\UP\\B.ZIP\r\n");
  WriteFile(board.List("SIZE.3"), "100\r\n200\r\n");
  const std::string yesterday = "yesterday's list\r\n";
  WriteFile(board.List("UPLOADS.3"), yesterday);

  const std::string target = role == Role::kConfig      ? board.config
                             : role == Role::kBoardFile ? board.pcb + "/PCBOARD.DAT"
                             : role == Role::kFiles     ? board.List("FILES.3")
                                                        : board.List("SIZE.3");
  std::filesystem::remove(target);
  Pty pty;
  switch (kind) {
    case Kind::kFifo: ASSERT_EQ(mkfifo(target.c_str(), 0666), 0); break;
    case Kind::kDirectory: std::filesystem::create_directory(target); break;
    case Kind::kLinkToZero: std::filesystem::create_symlink("/dev/zero", target); break;
    case Kind::kLinkToTty: {
      const int fd = open("/dev/tty", O_RDONLY | O_NOCTTY);
      if (fd < 0) GTEST_SKIP() << "this test has no terminal to link to";
      close(fd);
      std::filesystem::create_symlink("/dev/tty", target);
      break;
    }
    case Kind::kLinkToPty:
      if (pty.slave.empty()) GTEST_SKIP() << "no pseudo-terminal on this machine";
      std::filesystem::create_symlink(pty.slave, target);
      break;
  }
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

  ProcessOptions options;
  options.timeout_seconds = kHangSeconds;
  const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);

  EXPECT_TRUE(Unchanged(inputs));
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "SIZE.3", "UPLOADS.3"}));
  const std::string list = ReadFile(board.List("UPLOADS.3"));
  switch (role) {
    case Role::kConfig:
      EXPECT_TRUE(EndedWith(r, 1, Stdout::kEmpty));
      EXPECT_EQ(list, yesterday);  // nothing is erased before the settings pass
      break;
    case Role::kBoardFile:
      EXPECT_TRUE(EndedWith(r, 2, Stdout::kEmpty));
      EXPECT_EQ(list, yesterday);
      break;
    case Role::kFiles:
      EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
      EXPECT_EQ(list, ExpectedEmptyDay());
      break;
    case Role::kSizes:
      EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
      EXPECT_EQ(list, ExpectedListFile({}, {ExpectedRow({}, {InCell("A.ZIP"), InCell("B.ZIP")}, 34)}, "0"));
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Fault, SpecialInput,
                         testing::Combine(testing::Values(Role::kConfig, Role::kBoardFile, Role::kFiles, Role::kSizes),
                                          testing::Values(Kind::kFifo, Kind::kDirectory, Kind::kLinkToZero,
                                                          Kind::kLinkToTty, Kind::kLinkToPty)),
                         [](const testing::TestParamInfo<SpecialCase>& info) {
                           return RoleName(std::get<0>(info.param)) + KindName(std::get<1>(info.param));
                         });

// An input that opens but fails at its first read: the configuration,
// FILES.3 and SIZE.3 end the run with 100 and leave no list; a board file that
// cannot be read counts as empty.
TEST(Fault, AFailedReadOfEachInput) {
  const std::string unreadable = FileThatFailsToRead();
  if (unreadable.empty()) GTEST_SKIP() << "this kernel does not refuse the read";
  struct Case {
    const char* what;
    Role role;
    int exit_code;
    Stdout out;
    std::optional<std::string> list;  // UPLOADS.3 afterwards; none at all when empty
  } const cases[] = {
      {"Config", Role::kConfig, 100, Stdout::kRuntimeError, "yesterday's list\r\n"},
      {"BoardFile", Role::kBoardFile, 2, Stdout::kEmpty, "yesterday's list\r\n"},  // highest conference 0
      // Nothing is erased before the new list is whole.
      {"Files", Role::kFiles, 100, Stdout::kRuntimeError, "yesterday's list\r\n"},
      {"Sizes", Role::kSizes, 100, Stdout::kRuntimeError, "yesterday's list\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board;
    WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\nC:\\UP\\B.ZIP\r\n");
    WriteFile(board.List("SIZE.3"), "100\r\n200\r\n");
    WriteFile(board.List("UPLOADS.3"), "yesterday's list\r\n");
    const std::string target = c.role == Role::kConfig      ? board.config
                               : c.role == Role::kBoardFile ? board.pcb + "/PCBOARD.DAT"
                               : c.role == Role::kFiles     ? board.List("FILES.3")
                                                            : board.List("SIZE.3");
    std::filesystem::remove(target);
    std::filesystem::create_symlink(unreadable, target);  // the run's own memory
    const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

    const ProcessResult r = RunUploadsBinary({board.config, "3"});

    EXPECT_TRUE(EndedWith(r, c.exit_code, c.out));
    EXPECT_TRUE(Unchanged(inputs));
    std::vector<std::string> names = {"FILES.3", "SIZE.3"};
    if (c.list) names.push_back("UPLOADS.3");
    EXPECT_EQ(DirectoryNames(board.lists), names) << "no list and no temporary file when it fails";
    if (c.list) {
      EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), *c.list);
    }
  }
}

// One 50 MB line with no line end: one record whose name is the first 255
// characters after the last backslash, in one box.
TEST(Fault, FiftyMegabyteLineGivesOneCutRecord) {
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\" + std::string(50'000'000, 'A'));
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

  ProcessOptions options;
  options.timeout_seconds = 120;  // slow under valgrind
  const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);

  EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(inputs));
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3"}));
  // Its first 255 characters, wider than a row: shortened around a "~", the
  // whole row.
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")),
            ExpectedListFile({}, {ExpectedRow({}, {std::string(31, 'A') + "~" + std::string(31, 'A')}, 0)}, "0"));
}

}  // namespace
