// The board's system file PCBOARD.DAT: port, speed and highest conference,
// rows 4 and 5, and the check of the requested conference.
#include "board.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "calls.h"
#include "checks.h"
#include "platform/platform.h"
#include "run/run.h"
#include "settings/board.h"
#include "settings/config.h"
#include "screen/screen.h"
#include "util/textio.h"

namespace {

// PCBOARD.DAT with line n holding "line n", and the three lines that matter set.
std::string BoardFile(const std::string& port, const std::string& baud, const std::string& high,
                      const std::string& end = "\r\n", int lines = 300) {
  std::string text;
  for (int n = 1; n <= lines; ++n) {
    const std::string line = n == 52 ? port : n == 53 ? baud : n == 108 ? high : "line " + std::to_string(n);
    text += line + end;
  }
  return text;
}

// The board stage as the run reaches it (row 3 ends in "DONE"): the file
// read, rows 4 and 5 shown, the conference checked.
struct Stage {
  Screen screen;
  BoardInfo board;
  ConferenceSelection conferences;
  int32_t conference = 999;  // the first of them
  Outcome end;
};

Stage Read(platform::Disk& disk, const std::string& pcboard_path, const std::string& argument) {
  Stage r;
  ClearScreen(r.screen);
  GotoXY(r.screen, 1, 3);
  WriteText(r.screen, "\xFE Reading Config : DONE");
  Config config;
  config.PCBoardPath = pcboard_path;
  r.end = BoardStage(r.screen, disk, config, argument, r.board, r.conferences);
  if (!r.conferences.ranges.empty()) r.conference = r.conferences.ranges.front().first;
  return r;
}

Stage Read(const std::string& pcboard_path, const std::string& argument) {
  TestDisk disk;
  return Read(disk, pcboard_path, argument);
}

TEST(ReadBoardFile, LinesFiftyTwoFiftyThreeAndOneHundredEightAreUsed) {
  Board b;
  WriteFile(b.pcb + "/PCBOARD.DAT", BoardFile("COM2:", "19200", "7"));
  const Stage r = Read(b.pcb, "7");
  ASSERT_FALSE(r.end.has_value()) << "conference equal to the highest is accepted";
  EXPECT_EQ(r.board.PortText, "COM2:");
  EXPECT_EQ(r.board.BaudText, "19200");
  EXPECT_EQ(r.board.HighConference, 7);
  EXPECT_EQ(r.conference, 7);

  // "Memory available [", the kilobytes as digits, "Kb]".
  const std::string row4 = RowText(r.screen, 4);
  const std::string prefix = "\xFE Memory available [";
  const size_t digits_end = row4.find_first_not_of("0123456789", prefix.size());
  EXPECT_EQ(row4.substr(0, prefix.size()), prefix);
  EXPECT_GT(digits_end, prefix.size()) << row4;
  EXPECT_EQ(row4.substr(digits_end), Row("Kb]").substr(0, 80 - digits_end)) << row4;
  ExpectAt(r.screen, 1, 4, "\xFE ", kLightBlue);
  ExpectAt(r.screen, 3, 4, "Memory available [", kWhite);
  EXPECT_EQ(RowText(r.screen, 5), Row("\xFE COM2 set at [19200] baud rate "));
  ExpectAt(r.screen, 1, 5, "\xFE ", kLightBlue);
  ExpectAt(r.screen, 3, 5, "COM2 set at [19200] baud rate ", kWhite);
  EXPECT_EQ(r.screen.column, 1) << "the line of row 5 is ended";
  EXPECT_EQ(r.screen.row, 6);
}

TEST(ReadBoardFile, LineEndsReadAlike) {
  Board b;
  for (const std::string end : {"\r\n", "\r", "\n"}) {
    WriteFile(b.pcb + "/PCBOARD.DAT", BoardFile("COM1:", "38400", "12", end));
    const Stage r = Read(b.pcb, "12");
    EXPECT_FALSE(r.end.has_value());
    EXPECT_EQ(r.board.HighConference, 12) << "line end " << int{end.back()};
    EXPECT_EQ(r.board.PortText, "COM1:");
    EXPECT_EQ(r.board.BaudText, "38400");
  }
}

TEST(ReadBoardFile, ThePortLosesItsFifthCharacterOnly) {
  Board b;
  struct Case {
    std::string port;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"COM1:", "COM1"}, {"COM1", "COM1"},    {"COM", "COM"},          {"", ""},
      {"COM12", "COM1"}, {"COM1:X", "COM1X"}, {"\x1b[2J:", "\x1b[2J"}, {std::string(100, 'P'), std::string(69, 'P')},
  };
  for (const Case& c : cases) {
    WriteFile(b.pcb + "/PCBOARD.DAT", BoardFile(c.port, "\x1b[0m", "12"));
    const Stage r = Read(b.pcb, "3");
    ASSERT_FALSE(r.end.has_value());
    EXPECT_EQ(r.board.PortText, c.port.substr(0, 70));
    // Bytes stay bytes: an escape in the port or speed is a glyph on row 5.
    const std::string row5 = "\xFE " + c.shown + " set at [\x1b[0m] baud rate ";
    const std::string rows = RowText(r.screen, 5) + RowText(r.screen, 6);  // a long port wraps
    EXPECT_EQ(rows.substr(0, row5.size()), row5) << "port '" << c.port << "'";
  }
}

TEST(ReadBoardFile, WithoutAReadableFileEveryLineIsEmpty) {
  Board b;
  std::filesystem::remove(b.pcb + "/PCBOARD.DAT");
  std::filesystem::create_directories(b.root / "dir/PCBOARD.DAT");
  std::filesystem::create_directories(b.root / "fifo");
  mkfifo((b.root / "fifo/PCBOARD.DAT").c_str(), 0666);
  Watchdog watchdog;
  for (const std::string& path :
       {b.pcb, b.root / "nowhere", b.root / "dir", b.root / "fifo", std::string("C:\\PCB"), std::string("C:")}) {
    SCOPED_TRACE(path);
    Stage r = Read(path, "0");
    ASSERT_FALSE(r.end.has_value());
    EXPECT_EQ(r.board.HighConference, 0);
    EXPECT_EQ(RowText(r.screen, 5), Row("\xFE  set at [] baud rate "));
    EXPECT_EQ(r.screen.row, 6);
    r = Read(path, "1");
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(r.end->exit_code, 2);
  }
}

TEST(ReadBoardFile, HighestConferenceFromLine108) {
  Board b;
  struct Case {
    const char* what;
    std::string bytes;
    int32_t high;
  };
  const std::vector<Case> cases = {
      {"a number", BoardFile("COM1:", "38400", "12"), 12},
      {"blanks in front", BoardFile("COM1:", "38400", "  12"), 12},
      {"hexadecimal", BoardFile("COM1:", "38400", "$C"), 12},
      {"a blank behind", BoardFile("COM1:", "38400", "12 "), 0},
      {"empty", BoardFile("COM1:", "38400", ""), 0},
      {"negative", BoardFile("COM1:", "38400", "-1"), -1},
      {"beyond 16 bits", BoardFile("COM1:", "38400", "70000"), 70000},
      {"beyond 32 bits", BoardFile("COM1:", "38400", "4294967308"), 0},
      {"107 lines", BoardFile("COM1:", "38400", "12", "\r\n", 107), 0},
      {"108 lines, the last without a line end", BoardFile("COM1:", "38400", "12", "\r\n", 107) + "12", 12},
      {"Ctrl-Z before line 108", BoardFile("COM1:", "38400", "12", "\r\n", 100) + "\x1a" + BoardFile("", "", "12"), 0},
      {"a long line 107 does not spill into 108",
       BoardFile("COM1:", "38400", "12", "\r\n", 106) + std::string(100000, '9') + "\r\n12\r\n", 12},
  };
  for (const Case& c : cases) {
    WriteFile(b.pcb + "/PCBOARD.DAT", c.bytes);
    const Stage r = Read(b.pcb, "-5");
    EXPECT_EQ(r.board.HighConference, c.high) << c.what;
  }
}

// The argument must be a number from 0 to the highest; anything else is
// refused with the number in decimal, or with the argument as given.
TEST(ReadBoardFile, AConferenceThatIsNoNumberOfTheBoardEndsWithTwo) {
  Board b(12);
  struct Case {
    std::string argument;
    bool accepted;
    std::string shown;  // the conference, or what the message shows
  };
  const std::vector<Case> cases = {
      {"12", true, "12"},
      {"0", true, "0"},
      {"007", true, "7"},
      {"03", true, "3"},
      {"+3", true, "3"},
      {" 3", true, "3"},
      {"$3", true, "3"},
      {"$C", true, "12"},
      {"13", false, "13"},
      {"+13", false, "13"},
      {"0013", false, "13"},
      {"$d", false, "13"},
      {"32768", false, "32768"},
      {"2147483647", false, "2147483647"},
      {"-1", false, "-1"},
      {"-5", false, "-5"},
      {"$FFFFFFFF", false, "-1"},
      {"2147483648", false, "2147483648"},  // beyond 32 bits: as given
      {"3x", false, "3x"},
      {"three", false, "three"},
      {"abc", false, "abc"},
      {"3 ", false, "'3 '"},  // a blank would not show: quoted
      {"3.0", false, "3.0"},
      {"", false, "''"},
      {"\x1b[2J", false, "\x1b[2J"},  // drawn as glyphs
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("argument '" + c.argument + "'");
    const Stage r = Read(b.pcb, c.argument);
    if (c.accepted) {
      EXPECT_FALSE(r.end.has_value());
      EXPECT_EQ(std::to_string(r.conference), c.shown);
      EXPECT_EQ(r.screen.column, 1);
      EXPECT_EQ(r.screen.row, 6);
      continue;
    }
    ASSERT_TRUE(r.end.has_value());
    EXPECT_EQ(r.end->exit_code, 2);
    EXPECT_FALSE(r.end->runtime_error);
    const std::string base = "\xFE COM1 set at [38400] baud rate ";
    const std::string message = "\xAF INVALID CONFERENCE " + c.shown;
    EXPECT_EQ(RowText(r.screen, 5), Row(base + message));
    ExpectAt(r.screen, static_cast<int>(base.size()) + 1, 5, message, kLightRed);
    EXPECT_EQ(r.screen.column, static_cast<int>(base.size() + message.size()) + 1) << "no line end";
    EXPECT_EQ(r.screen.row, 5);
    EXPECT_EQ(r.screen.colour, kWhite);
  }
}

TEST(ReadBoardFile, ThePcboardPathFollowsTheDosRules) {
  Board b;
  WriteFile(b.pcb + "/PCBOARD.DAT", BoardFile("COM1:", "38400", "7"));
  // Relative to the list directory, which the configuration stage made current.
  TestDisk disk;
  ASSERT_EQ(platform::ChangeDir(disk, b.lists), platform::kOk);
  EXPECT_EQ(Read(disk, "..\\pcb", "0").board.HighConference, 7);
  EXPECT_EQ(Read(disk, "pcb", "0").board.HighConference, 0) << "not from the board's root";

  EXPECT_EQ(Read(b.root / "PCB", "0").board.HighConference, 7) << "directory in another case";
  std::filesystem::rename(b.pcb + "/PCBOARD.DAT", b.pcb + "/pcboard.dat");
  EXPECT_EQ(Read(b.pcb, "0").board.HighConference, 7) << "file in another case";
  EXPECT_EQ(Read(b.pcb + "\\", "0").board.HighConference, 7) << "a separator behind the path";
}

// A PCBOARD.DAT that fails to read counts as empty from the failure on; a
// line the failure cut short counts as not read, not as the part before it.
TEST(ReadBoardFile, AFailedReadCountsAsEmptyFromThere) {
  Board b;
  // Line 108, "12", stands across the first block's end: "1" in it, "2" behind.
  const std::string head = BoardFile("COM2:", "19200", "", "\r\n", 106);
  const std::string line107(kTextBufferSize - 1 - head.size() - 2, 'p');
  WriteFile(b.pcb + "/PCBOARD.DAT", head + line107 + "\r\n12\r\n");
  ASSERT_EQ(head.size() + line107.size() + 2, kTextBufferSize - 1);
  struct Case {
    const char* what;
    int error, first_failed;
    std::string port, baud;
    int32_t high;
  } const cases[] = {
      {"the first read", EIO, 1, "", "", 0},
      {"the second read, inside line 108", EIO, 2, "COM2:", "19200", 0},
      {"an interrupted read", EINTR, 2, "COM2:", "19200", 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Interposer fail(FailReadsOf("PCBOARD.DAT", c.error, c.first_failed, 1));
    const Stage r = Read(b.pcb, "0");
    EXPECT_FALSE(r.end.has_value());
    EXPECT_EQ(r.board.PortText, c.port);
    EXPECT_EQ(r.board.BaudText, c.baud);
    EXPECT_EQ(r.board.HighConference, c.high);
  }
}

}  // namespace

namespace {

// When the conference is refused and PCBOARD.DAT could not be had, a row of
// its own names the file; a run that goes on shows nothing of it.
TEST(ReadBoardFile, AMissingFileIsNamedWhenTheConferenceIsThenRefused) {
  Board b;
  std::filesystem::remove(b.pcb + "/PCBOARD.DAT");
  const std::string name = b.pcb + "\\PCBOARD.DAT";
  Stage r = Read(b.pcb, "3");
  ASSERT_TRUE(r.end.has_value());
  EXPECT_EQ(r.end->exit_code, 2);
  EXPECT_EQ(RowText(r.screen, 5), Row("\xFE  set at [] baud rate \xAF INVALID CONFERENCE 3"));
  ExpectAt(r.screen, 1, 6, "\xFE", kLightBlue);
  ExpectAt(r.screen, 2, 6, " Could not find [" + name + "]", kLightRed);

  // A NUL in PCBoardPath names no directory: the board file is not the one before it.
  r = Read(b.pcb + std::string(1, '\0') + "x", "3");
  ASSERT_TRUE(r.end.has_value());
  EXPECT_EQ(r.board.HighConference, 0);

  // Unreadable rather than missing.
  b.WriteBoardFile("12");
  {
    const Interposer fail(FailReadsOf("PCBOARD.DAT", EIO));
    r = Read(b.pcb, "3");
  }
  ASSERT_TRUE(r.end.has_value());
  ExpectAt(r.screen, 2, 6, " Could not read [" + name + "]", kLightRed);

  std::filesystem::remove(b.pcb + "/PCBOARD.DAT");
  r = Read(b.pcb, "0");
  EXPECT_FALSE(r.end.has_value());
  EXPECT_EQ(RowText(r.screen, 6), Row("")) << "a good run's screen stays as it is";
}

}  // namespace
