// What a failed run leaves in a log with no terminal: its last line on
// standard error names the file or directory, the system's own words and the
// DOS number; in the journal every line leads with its priority.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "fault_support.h"

namespace {

constexpr uid_t kNobody = 65534;

// The last line of standard error, without its line end.
std::string LastLine(const std::string& err) {
  if (err.empty() || err.back() != '\n') return "(no last line: " + err + ")";
  const size_t start = err.rfind('\n', err.size() - 2);
  return err.substr(start == std::string::npos ? 0 : start + 1, err.size() - 1 - (start == std::string::npos ? 0 : start + 1));
}

struct FailingBoard {
  const char* what;
  bool as_nobody;  // run as another user than the owner of the lists (needs root)
  // Spoils the board; returns the line expected last on standard error, empty to skip.
  std::function<std::string(Board&, ProcessOptions&)> spoil;
  int exit_code;
};

void PrintTo(const FailingBoard& c, std::ostream* os) { *os << c.what; }

// The words strerror gives, as the run's C library says them.
std::string Words(int error) { return std::strerror(error); }

const FailingBoard kFailingBoards[] = {
    {"read-only list", false,
     [](Board& b, ProcessOptions&) {
       WriteFile(b.List("UPLOADS.3"), "kept\r\n");
       MakeReadOnly(b.List("UPLOADS.3"));
       return std::string("UPLOADS.3: Read-only file (error 5)");
     },
     5},
    {"list that is a directory", false,
     [](Board& b, ProcessOptions&) {
       std::filesystem::create_directory(b.List("UPLOADS.3"));
       return std::string("UPLOADS.3: Is a directory (error 5)");
     },
     5},
    {"missing list directory", false,
     [](Board& b, ProcessOptions&) {
       b.values[0] = b.lists + "/gone";
       b.WriteConfig();
       return b.values[0] + ": " + Words(ENOENT) + " (error 3)";
     },
     1},
    {"relative list directory missing where the run starts", false,
     [](Board& b, ProcessOptions& options) {
       b.values[0] = "gone";
       b.WriteConfig();
       options.cwd = b.pcb;
       // The system names the directory by its real path: a TMPDIR through a link resolves.
       return "gone (from " + std::filesystem::canonical(b.pcb).string() + "): " + Words(ENOENT) + " (error 3)";
     },
     1},
    {"list directory that is a file", false,
     [](Board& b, ProcessOptions&) {
       b.values[0] = b.List("FILES.3");
       b.WriteConfig();
       return b.values[0] + ": " + Words(ENOTDIR) + " (error 3)";
     },
     1},
    {"FILES that fails at its first read", false,
     [](Board& b, ProcessOptions&) {
       const std::string unreadable = FileThatFailsToRead();
       if (unreadable.empty()) return std::string();
       std::filesystem::remove(b.List("FILES.3"));
       std::filesystem::create_symlink(unreadable, b.List("FILES.3"));
       return "FILES.3: " + Words(EIO) + " (error 100)";
     },
     100},
    {"full disk", false,
     [](Board& b, ProcessOptions& options) {
       WriteFile(b.List("FILES.3"), UploadLines(5000));
       options.file_size_limit = 4096;
       return "UPLOADS.3: " + Words(EFBIG) + " (error 101)";
     },
     101},
    {"FILES this user may not read", true,
     [](Board& b, ProcessOptions&) {
       chmod(b.List("FILES.3").c_str(), 0600);
       return "FILES.3: " + Words(EACCES) + " (error 5)";
     },
     5},
    {"old list of another user in a sticky directory", true,
     [](Board& b, ProcessOptions&) {
       WriteFile(b.List("UPLOADS.5"), "kept\r\n");
       chown(b.lists.c_str(), 0, 0);
       chmod(b.lists.c_str(), 01777);
       return "UPLOADS.5: " + Words(EPERM) + " (error 5)";
     },
     5},
};

class FailureLine : public testing::TestWithParam<FailingBoard> {};

TEST_P(FailureLine, NamesTheFileTheReasonAndTheNumber) {
  const FailingBoard& c = GetParam();
  if (c.as_nobody && geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  Board board;
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  ProcessOptions options;
  if (c.as_nobody) {
    chmod(board.root.path.c_str(), 0755);
    ASSERT_EQ(chown(board.lists.c_str(), kNobody, kNobody), 0);
    options.uid = kNobody;
    options.gid = kNobody;
    options.use_wrapper = false;  // valgrind's log directory is root's
  }
  const std::string expected = c.spoil(board, options);
  if (expected.empty()) GTEST_SKIP() << "this kernel does not refuse the read";

  const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);

  EXPECT_TRUE(EndedWith(r, c.exit_code, c.exit_code == 1 ? Stdout::kEmpty : Stdout::kRuntimeError));
  EXPECT_EQ(LastLine(r.err), expected) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Fault, FailureLine, testing::ValuesIn(kFailingBoards),
                         [](const testing::TestParamInfo<FailingBoard>& info) {
                           std::string name;
                           for (const char* p = info.param.what; *p != '\0'; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) name += *p;
                           return name;
                         });

// Standard error is the journal when JOURNAL_STREAM names its own device and
// inode: then every line leads with its priority, the failure's with "<3>".
// The same variable naming another stream, as a child writing elsewhere
// inherits it, adds nothing.
TEST(Fault, InTheJournalEachLineLeadsWithItsPriority) {
  struct Case {
    const char* stream;  // the descriptor of the shell whose device and inode the variable names
    bool journal;
  } const cases[] = {{"2", true}, {"1", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("JOURNAL_STREAM of fd ") + c.stream);
    Board board;
    WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
    WriteFile(board.List("UPLOADS.3"), "kept\r\n");
    MakeReadOnly(board.List("UPLOADS.3"));
    ProcessOptions options;
    options.use_wrapper = false;  // the shell is no program under test
    const std::string script = std::string("JOURNAL_STREAM=$(stat -L -c %d:%i /proc/$$/fd/") + c.stream +
                               ") && export JOURNAL_STREAM && exec \"$0\" \"$@\"";

    const ProcessResult r = RunProcess("/bin/sh", {"-c", script, UploadsBinary(), board.config, "3"}, options);

    EXPECT_EQ(r.exit_code, 5) << r.err;
    EXPECT_EQ(r.out, "Runtime error 005 at 0003:0035.\n") << "standard output is as it was";
    std::vector<std::string> lines;
    for (size_t at = 0; at < r.err.size();) {
      const size_t end = r.err.find('\n', at);
      lines.push_back(r.err.substr(at, end - at));
      at = end + 1;
    }
    ASSERT_GE(lines.size(), 2u) << r.err;
    if (c.journal) {
      EXPECT_EQ(lines.back(), "<3>UPLOADS.3: Read-only file (error 5)");
      for (size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].substr(0, 3), "<6>") << lines[i];
    } else {
      EXPECT_EQ(lines.back(), "UPLOADS.3: Read-only file (error 5)");
      EXPECT_EQ(r.err.find('<'), std::string::npos) << r.err;
    }
  }
}

// A red row of the screen is an error in the journal too.
TEST(Fault, InTheJournalARefusedArgumentIsAnError) {
  Board board(12);
  ProcessOptions options;
  options.use_wrapper = false;
  const std::string script = "JOURNAL_STREAM=$(stat -L -c %d:%i /proc/$$/fd/2) && export JOURNAL_STREAM && exec \"$0\" \"$@\"";

  const ProcessResult r = RunProcess("/bin/sh", {"-c", script, UploadsBinary(), board.config, "ALL "}, options);

  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(r.err.find("\n<3>■ COM1 set at [38400] baud rate » INVALID CONFERENCE 'ALL '\n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.rfind("<6>", 0), 0u) << "the title is information: " << r.err;
}

}  // namespace
