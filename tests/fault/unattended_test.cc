// Runs from a nightly event: no terminal, and settings that carry terminal
// control sequences. Messages belong on the screen, never on stdout, and the
// list file takes the board's name exactly as the sysop configured it.
#include <cerrno>
#include <cstring>

#include "fault_support.h"

namespace {

// Control sequences that would clear or retitle a terminal if they reached it.
constexpr std::string_view kEscapes =
    "\x1b[2J\x1b]0;owned\x07\x1b[31m\x9b"
    "5n";

// A list directory whose name holds escape sequences and does not exist: the
// directory message stays on the screen (exit 1), stdout stays empty.
TEST(Fault, PathWithEscapeSequencesEndsWithOneAndQuietStdout) {
  Board board;
  board.values[0] = board.lists + "/gone" + std::string(kEscapes) + "dir";
  board.WriteConfig();
  WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

  const ProcessResult r = RunUploadsBinary({board.config, "3"});

  EXPECT_TRUE(EndedWith(r, 1, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(inputs));
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3"}));
}

// A board name with escape sequences reaches the list file byte for byte:
// the board shows it to callers as the sysop wrote it.
TEST(Fault, BoardNameWithEscapeSequencesStandsInTheListAsConfigured) {
  Board board;
  const std::string name = "Grim" + std::string(kEscapes) + "Hollow";
  board.values[6] = name;
  board.WriteConfig();
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

  const ProcessResult r = RunUploadsBinary({board.config, "3"});

  EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(inputs));
  const std::string list = ReadFile(board.List("UPLOADS.3"));
  ListLook look;
  look.bbs_name = name;
  EXPECT_EQ(list.substr(0, list.find("\r\n")), ExpectedTitle(look));
  EXPECT_EQ(list, ExpectedEmptyDay(look));
}

// A nightly event with a wrong command line: exit 1, nothing on stdout, and
// no file of the board read, erased or written.
TEST(Fault, WrongArgumentCountWithoutTerminalEndsWithOneAndQuietStdout) {
  Board board;
  WriteFile(board.List("UPLOADS.3"), "yesterday's list\r\n");
  const Snapshot before = TakeSnapshot({board.config, board.pcb + "/PCBOARD.DAT", board.List("UPLOADS.3")});
  const std::vector<std::vector<std::string>> command_lines = {{}, {board.config}, {board.config, "3", "extra"}};
  for (const auto& args : command_lines) {
    SCOPED_TRACE(testing::Message() << args.size() << " arguments");
    const ProcessResult r = RunUploadsBinary(args);
    EXPECT_TRUE(EndedWith(r, 1, Stdout::kEmpty));
    EXPECT_TRUE(Unchanged(before));
    EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"UPLOADS.3"}));
  }
}

// With no terminal, a failed run says why on standard error: the screen's
// rows that hold text, as plain lines, and the file that failed with the
// reason and the number; the run-time error line stays alone
// on standard output. A good run says nothing anywhere.
TEST(Fault, WithoutTerminalAFailureSaysWhyOnStandardError) {
  const std::string title = "     [Brindlemoor V0.12] By Kelvorandis for -=≡Marrowquist & Pellingo≡=-\n";
  {
    Board board;
    const ProcessResult r = RunUploadsBinary({board.root / "missing.cnf", "3"});
    EXPECT_TRUE(EndedWith(r, 1, Stdout::kEmpty));
    EXPECT_EQ(r.err, title + "■ NO CONFIG FILE FOUND\n" + board.root / "missing.cnf" + ": " + std::strerror(ENOENT) +
                         " (error 2)\n");
  }
  {
    Board board(12);
    const ProcessResult r = RunUploadsBinary({board.config, "13"});
    EXPECT_TRUE(EndedWith(r, 2, Stdout::kEmpty));
    const std::string tail = "■ COM1 set at [38400] baud rate » INVALID CONFERENCE 13\n";
    EXPECT_EQ(r.err.substr(0, title.size()), title);
    EXPECT_NE(r.err.find("\n■ Reading Config : DONE\n■ Memory available ["), std::string::npos) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
  }
  {
    Board board(12);
    WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
    WriteFile(board.List("UPLOADS.3"), "kept\r\n");
    MakeReadOnly(board.List("UPLOADS.3"));
    const ProcessResult r = RunUploadsBinary({board.config, "3"});
    EXPECT_TRUE(EndedWith(r, 5, Stdout::kRuntimeError));
    const std::string tail = "■ Processing file[s] : » Reading [ 12] conferences\nUPLOADS.3: Read-only file (error 5)\n";
    EXPECT_EQ(r.err.substr(r.err.size() - tail.size()), tail) << r.err;
    EXPECT_EQ(r.err.find("Runtime error"), std::string::npos) << "the line is on standard output only";
  }
  {
    Board board(12);
    WriteFile(board.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
    const ProcessResult r = RunUploadsBinary({board.config, "3"});
    EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
    EXPECT_EQ(r.err, "") << "a scheduler mails nothing";
  }
}

}  // namespace
