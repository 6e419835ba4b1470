// What boards and sysops really feed the utility, as whole runs: the
// conference argument, FILES lines as boards write them, files saved by a
// Windows editor, and long directory names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "board.h"
#include "checks.h"
#include "run/run.h"
#include "test_support.h"

namespace {

struct BoardRun {
  Console console;
  Ending end;
};

void RunWith(const std::vector<std::string>& args, BoardRun& run) { run.end = RunUploads(args, run.console); }

// The list cell of a bare name as the board's usual colours frame it.
std::string CellOf(const std::string& name) {
  // A name is right-aligned in 12 places, A.ZIP behind 7 blanks; a longer one stands whole.
  const std::string padded = name.size() < 12 ? std::string(12 - name.size(), ' ') + name : name;
  return std::string(kKlor1) + "[" + std::string(kKlor3) + padded + std::string(kKlor1) + "]";
}

// The cells of a list file, in order.
std::vector<std::string> Cells(const std::string& list) {
  std::vector<std::string> cells;
  const std::string open = std::string(kKlor1) + "[" + std::string(kKlor3);
  const std::string close = std::string(kKlor1) + "]";
  // Each cell is returned with its colour codes and brackets, so it compares directly with CellOf.
  // An opening without a close ends the search, and the cells found so far are returned.
  for (size_t at = list.find(open); at != std::string::npos; at = list.find(open, at + 1)) {
    const size_t end = list.find(close, at + open.size());
    if (end == std::string::npos) break;
    cells.push_back(list.substr(at, end + close.size() - at));
  }
  return cells;
}

std::string Row7(const BoardRun& run) {
  std::string row = RowText(run.console.screen, 7);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an empty
  // string.
  return row.substr(0, row.find_last_not_of(' ') + 1);
}

TEST(ConferenceArgument, OnlyANumberOfTheBoardIsWrittenAndNothingElseIsTouched) {
  struct Case {
    std::string argument;
    int exit_code;
  };
  // A leading zero, a plus, a leading blank and the $ of hexadecimal are accepted spellings of 3;
  // a trailing blank or letter is not. 2147483648 is one more than a signed 32-bit number holds,
  // and 13 is one more than the 12 conferences of this board.
  const std::vector<Case> cases = {
      {"3x", 2},  {"three", 2}, {"", 2},  {"3 ", 2}, {"3.0", 2}, {"2147483648", 2}, {"-1", 2},
      {"13", 2},  {"\x1b[2J", 2}, {"03", 0}, {"+3", 0}, {" 3", 0},  {"$3", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("argument '" + c.argument + "'");
    Board b(12);
    WriteFile(b.List("FILES.3"), "C:\\UP\\A.ZIP\r\n");
    // An accepted run erases old lists of other conferences too, as UPLOADS.0 shows below, so a
    // bad argument must be refused before that step.
    for (const char* old : {"UPLOADS.0", "UPLOADS.3", "UPLOADS.12"}) WriteFile(b.List(old), "old list\r\n");
    BoardRun run;
    RunWith({b.config, c.argument}, run);
    EXPECT_EQ(run.end.exit_code, c.exit_code);
    EXPECT_FALSE(run.end.runtime_error);
    if (c.exit_code == 2) {
      for (const char* old : {"UPLOADS.0", "UPLOADS.3", "UPLOADS.12"})
        EXPECT_EQ(ReadFile(b.List(old)), "old list\r\n") << old << ": nothing is erased";
      EXPECT_FALSE(PathExists(b.List("UPLOADS.")));
      EXPECT_EQ(RowText(run.console.screen, 6), Row("")) << "the run stops at the check";
      continue;
    }
    EXPECT_EQ(Row7(run), "\xFE DONE - 1 Files Found for conference [3]");
    EXPECT_EQ(Cells(ReadFile(b.List("UPLOADS.3"))), std::vector<std::string>{CellOf("A.ZIP")});
    EXPECT_FALSE(PathExists(b.List("UPLOADS.0")));
  }
}

TEST(FilesLines, TheBareNameAtAnyDepthWithEitherSeparator) {
  struct Case {
    std::string line, name;
  };
  const std::vector<Case> cases = {
      {"C:\\BBS\\PCB\\FILES\\CONF3\\UPLOADS\\GAME.ZIP", "GAME.ZIP"},
      {"C:/PCB/UPLOAD/ONE.ZIP", "ONE.ZIP"},
      {"C:\\PCB/UPLOAD\\two.zip", "TWO.ZIP"},
      {"GAME.ZIP", "GAME.ZIP"},
      {"D:NODRIVE.ARJ", "NODRIVE.ARJ"},
      {"\\\\SERVER\\SHARE\\F.ZIP", "F.ZIP"},
  };
  Board b;
  std::string files;
  std::vector<std::string> cells;
  for (const Case& c : cases) {
    files += c.line + "\r\n";
    cells.push_back(CellOf(c.name));
  }
  files += "C:\\PCB\\UPLOAD\\\r\n";  // ends in a separator: no upload
  WriteFile(b.List("FILES.3"), files);
  BoardRun run;
  RunWith({b.config, "3"}, run);
  ASSERT_EQ(run.end.exit_code, 0);
  EXPECT_EQ(Cells(ReadFile(b.List("UPLOADS.3"))), cells);
  EXPECT_EQ(Row7(run), "\xFE DONE - 6 Files Found for conference [3]");
  // Every row of the box is as wide as the box: no name ran past its edge.
  const std::string list = ReadFile(b.List("UPLOADS.3"));
  // A box edge followed by a blank is taken as the start of a row. The right edge is followed by
  // CR, so it is not mistaken for one. The search for the line end stops at that CR, and the two
  // bytes before it must be a blank and the edge.
  for (size_t at = list.find("\xB3 "); at != std::string::npos; at = list.find("\xB3 ", at + 1)) {
    const size_t end = list.find("\r\n", at);
    EXPECT_EQ(list.substr(end - 2, 2), " \xB3") << "row ends with the box's edge";
  }
}

TEST(FilesLines, LinesWithoutANameAreNoUploads) {
  struct Case {
    const char* what;
    std::string files;
    std::vector<std::string> names;  // none: the empty day
  };
  const std::vector<Case> cases = {
      {"an empty FILES", "", {}},
      {"only line ends", "\r\n\r\n\r\n", {}},
      {"blanks and tabs between names", "C:\\UP\\A.ZIP\r\n  \r\n\t \r\nC:\\UP\\B.ZIP\r\n", {"A.ZIP", "B.ZIP"}},
      {"a blank line at the end", "C:\\UP\\A.ZIP\r\n\r\n", {"A.ZIP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    WriteFile(b.List("FILES.3"), c.files);
    // A size is there even on the empty day, so the missing "Total Size" comes from the lack of
    // names and not from a lack of sizes.
    WriteFile(b.List("SIZE.3"), "100\r\n");
    BoardRun run;
    RunWith({b.config, "3"}, run);
    ASSERT_EQ(run.end.exit_code, 0);
    const std::string list = ReadFile(b.List("UPLOADS.3"));
    if (c.names.empty()) {
      EXPECT_EQ(Row7(run), "\xFE DONE - NO Files found for conference [3]");
      EXPECT_NE(list.find("NO UPLOADS TODAY"), std::string::npos);
      EXPECT_EQ(list.find("Total Size"), std::string::npos);
      continue;
    }
    std::vector<std::string> cells;
    for (const std::string& name : c.names) cells.push_back(CellOf(name));
    EXPECT_EQ(Cells(list), cells);
    EXPECT_EQ(Row7(run), "\xFE DONE - " + std::to_string(c.names.size()) + " Files Found for conference [3]");
  }
}

// A Windows editor saves with a UTF-8 byte order mark in front.
TEST(ByteOrderMark, IsPassedOverInEveryInput) {
  const std::string bom = "\xEF\xBB\xBF";
  Board b(7);
  WriteFile(b.config, bom + Board::Lines(b.values));
  std::vector<std::string> board_lines(300, "0");
  board_lines[51] = "COM2:";
  board_lines[52] = "19200";
  board_lines[107] = "7";
  WriteFile(b.pcb + "/PCBOARD.DAT", bom + Board::Lines(board_lines));
  WriteFile(b.List("FILES.3"), bom + "C:\\UP\\FIRST.ZIP\r\nC:\\UP\\SECOND.ZIP\r\n");
  WriteFile(b.List("SIZE.3"), bom + "1000\r\n24\r\n");
  BoardRun run;
  RunWith({b.config, "3"}, run);
  ASSERT_EQ(run.end.exit_code, 0) << RowText(run.console.screen, 4);
  ExpectAt(run.console.screen, 3, 5, "COM2 set at [19200] baud rate ", kWhite);
  ExpectAt(run.console.screen, 3, 6, "Processing file[s] : \xAF Reading [  7] conferences", kWhite);
  const std::string list = ReadFile(b.List("UPLOADS.3"));
  EXPECT_EQ(Cells(list), (std::vector<std::string>{CellOf("FIRST.ZIP"), CellOf("SECOND.ZIP")}));
  // 1000 + 24 makes 1.024, right-aligned in ten places. Were the mark read as part of the first
  // word, that line would be no number and the total 24.
  EXPECT_NE(list.find("[" + std::string(kKlor3) + "     1.024" + std::string(kKlor4) + "]"), std::string::npos) << list;
  EXPECT_EQ(list.find("\xEF\xBB\xBF"), std::string::npos);
}

// A cut path would name another directory: here the first 70 characters of
// each name are another directory that exists.
TEST(LongPaths, PathAndBoardDirectoryAreUsedWhole) {
  Board b(12);
  const std::string base = b.root / "";
  // The base must be no longer than 70 characters, since the unsigned difference would wrap
  // otherwise. L and B lengthen the last name of prefix, so lists and pcb are its neighbours, not
  // directories inside it.
  const std::string prefix = base + std::string(70 - base.size(), 'P');
  const std::string lists = prefix + std::string(116 - prefix.size(), 'L');
  const std::string pcb = prefix + std::string(87 - prefix.size(), 'B');
  ASSERT_EQ(lists.size(), 116u);
  ASSERT_EQ(pcb.size(), 87u);
  for (const std::string& dir : {prefix, lists, pcb}) std::filesystem::create_directories(dir);
  // The decoy: a path cut to 70 characters would find this file and list WRONG.ZIP.
  WriteFile(prefix + "/FILES.3", "C:\\UP\\WRONG.ZIP\r\n");
  // Value 0 is the path of the lists and value 8 the board directory; WriteConfig must follow for
  // the run to see them.
  b.values[0] = lists;
  b.values[8] = pcb;
  b.WriteConfig();
  // Moved, not copied, so the board's data is no longer found under its short name.
  std::filesystem::rename(b.pcb + "/PCBOARD.DAT", pcb + "/PCBOARD.DAT");
  WriteFile(lists + "/FILES.3", "C:\\UP\\RIGHT.ZIP\r\n");
  // An old list of another conference shows that erasing uses the whole path too.
  WriteFile(lists + "/UPLOADS.9", "old list\r\n");
  BoardRun run;
  RunWith({b.config, "3"}, run);
  ASSERT_EQ(run.end.exit_code, 0);
  ExpectAt(run.console.screen, 3, 6, "Processing file[s] : \xAF Reading [ 12] conferences", kWhite);
  EXPECT_EQ(Cells(ReadFile(lists + "/UPLOADS.3")), std::vector<std::string>{CellOf("RIGHT.ZIP")});
  EXPECT_FALSE(PathExists(lists + "/UPLOADS.9"));
  EXPECT_FALSE(PathExists(prefix + "/UPLOADS.3"));
}

}  // namespace
