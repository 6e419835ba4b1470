// Run control: the command line, the driver's status rows, the sweep of old
// lists and how a run ends, on boards in temporary directories.
#include "run/run.h"

#include "list/conference_files.h"
#include "run/conferences.h"
#include "run/sweep.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "checks.h"
#include "board.h"
#include "settings/config.h"
#include "platform/posix_calls.h"
#include "test_support.h"
#include "screen/screen.h"

namespace {

// Each \xF0 is one byte and so takes one screen column. The hex escape stops at the M and at the =
// because neither is a hex digit. The tests expect five blanks in front, which puts the text at
// column 6.
const std::string kTitle = "[Brindlemoor V0.12] By Kelvorandis for -=\xF0Marrowquist & Pellingo\xF0=-";
const std::string kUsage = "ex. UPLOADS.EXE [CNFPATH\\NAME.CNF] [CONFERENCENUMBAR]";

// A status row: the bullet in colour 9, the text from column 3 in colour 15.
void ExpectStatusRow(const Screen& s, int row, const std::string& text) {
  // This compares the row as a whole, while the two checks below look at the colours from columns
  // 1 and 3. The blank after \xFE is part of the bullet and also ends the hex escape, so it must
  // stay inside that literal.
  EXPECT_EQ(RowText(s, row), Row("\xFE " + text)) << "row " << row;
  ExpectAt(s, 1, row, "\xFE ", kLightBlue);
  ExpectAt(s, 3, row, text, kWhite);
}

std::string FilesLines(int count) {
  std::string text;
  // Numbers run from 1 to count, so FilesLines(2) gives C:\UP\FILE1.ZIP and C:\UP\FILE2.ZIP, and a
  // count of 0 gives an empty text. The tests expect the same count back on row 7 of the screen.
  for (int i = 1; i <= count; ++i) text += "C:\\UP\\FILE" + std::to_string(i) + ".ZIP\r\n";
  return text;
}

void Touch(const Board& b, const std::vector<std::string>& names) {
  // The fixed content lets a test tell a list that survived from one written anew under the same
  // name, as ATypicalRun does with UPLOADS.03 and UPLOADS.3.
  for (const std::string& name : names) WriteFile(b.List(name), "old list\r\n");
}

TEST(CheckArguments, AnyCountButTwoEndsWithOneAndTouchesNoFile) {
  Board b;
  WriteFile(b.List("FILES.3"), FilesLines(2));
  Touch(b, {"UPLOADS.0", "UPLOADS.3"});
  // The snapshot is taken with UPLOADS.0 and UPLOADS.3 in place. Both are lists a full run would
  // erase or replace, so a run that got past the argument check would show up as a difference.
  const auto before = TreeSnapshot(b.root.path);
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* message;  // nullptr: nothing written
  };
  // The number of arguments decides, not what they hold: a path and a conference joined by a blank
  // are still one argument, and two empty strings still count, which makes four.
  const std::vector<Case> cases = {
      {"no arguments", {}, "NO PARAMETERS GIVEN!"},
      {"one argument", {b.config}, "TO FEW PARAMETERS!"},
      {"one word with a blank in it", {b.config + " 3"}, "TO FEW PARAMETERS!"},
      {"three arguments", {b.config, "3", "x"}, "TOO MANY PARAMETERS!"},
      {"four arguments, two of them empty", {b.config, "3", "", ""}, "TOO MANY PARAMETERS!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Console console;
    const Ending end = RunUploads(c.args, console);
    EXPECT_EQ(end.exit_code, 1);
    EXPECT_FALSE(end.runtime_error);
    const Screen& s = console.screen;
    EXPECT_EQ(RowText(s, 1), Row("     " + kTitle));
    ExpectAt(s, 6, 1, kTitle, kWhite);
    // The row stops after the colon because the run ends inside this stage; a run that gets
    // through it shows DONE here, as ATypicalRun expects.
    ExpectStatusRow(s, 3, "Reading Config : ");
    if (c.message != nullptr) {
      EXPECT_EQ(RowText(s, 4), Row(c.message));
      ExpectAt(s, 1, 4, c.message, kLightRed);
      EXPECT_EQ(RowText(s, 5), Row(kUsage));
      ExpectAt(s, 1, 5, kUsage, kLightRed);
      ExpectCursor(s, 1, 6);
    } else {
      EXPECT_EQ(RowText(s, 4), Row(""));
      ExpectCursor(s, 20, 3);
    }
    for (int row = 6; row <= 25; ++row) EXPECT_EQ(RowText(s, row), Row("")) << "row " << row;
    EXPECT_EQ(s.colour, kWhite);
    EXPECT_EQ(TreeSnapshot(b.root.path), before);
  }
}

TEST(RunUploads, ATypicalRun) {
  Board b(12);
  WriteFile(b.List("FILES.3"), FilesLines(10));
  WriteFile(b.List("SIZE.3"), "1000\r\n2000\r\n");
  // With 12 as the highest conference, 0, 1, 2, 7 and 12 are old lists to erase and 3 is erased
  // and written again. UPLOADS.03 has a zero in front and UPLOADS.13 lies above the highest, so
  // both must survive.
  Touch(b, {"UPLOADS.0", "UPLOADS.1", "UPLOADS.2", "UPLOADS.3", "UPLOADS.7", "UPLOADS.12", "UPLOADS.03", "UPLOADS.13"});
  Console console;
  const Ending end = RunUploads({b.config, "3"}, console);
  ASSERT_EQ(end.exit_code, 0);
  EXPECT_FALSE(end.runtime_error);

  const Screen& s = console.screen;
  EXPECT_EQ(RowText(s, 1), Row("     " + kTitle));
  EXPECT_EQ(RowText(s, 2), Row(""));
  ExpectStatusRow(s, 3, "Reading Config : DONE");
  // The bullet, its blank and the 18 characters up to the bracket make 20. The figure behind the
  // bracket is left out of the comparison.
  EXPECT_EQ(RowText(s, 4).substr(0, 20), "\xFE Memory available [");
  ExpectStatusRow(s, 5, "COM1 set at [38400] baud rate ");
  ExpectStatusRow(s, 6, "Processing file[s] : \xAF Reading [ 12] conferences");
  // The position counts from 0, so 49 is column 50: 2 for the bullet and its blank, 21 up to the
  // blank after the colon, 2 for \xAF and its blank, and 25 for the rest.
  EXPECT_EQ(RowText(s, 6).find_last_not_of(' '), 49u) << "row 6 fills columns 1 to 50";
  ExpectStatusRow(s, 7, "DONE - 10 Files Found for conference [3]");
  EXPECT_EQ(RowText(s, 8), Row(""));
  ExpectStatusRow(s, 9, "Process Complete");
  for (int row = 10; row <= 25; ++row) EXPECT_EQ(RowText(s, row), Row("")) << "row " << row;
  ExpectCursor(s, 1, 11);
  EXPECT_EQ(s.colour, kWhite);

  // The whole directory is compared, so a temporary file left behind by the run would fail here
  // just as a wrongly kept list would.
  EXPECT_EQ(DirectoryNames(b.lists), (std::vector<std::string>{"FILES.3", "SIZE.3", "UPLOADS.03", "UPLOADS.13", "UPLOADS.3"}));
  EXPECT_NE(ReadFile(b.List("UPLOADS.3")), "old list\r\n") << "written anew";
  EXPECT_EQ(ReadFile(b.List("UPLOADS.03")), "old list\r\n");
}

TEST(RunUploads, TheHighestConferenceOnRowSix) {
  struct Case {
    std::string high;
    std::string conference;
    std::string field;
  };
  // The number is right-aligned in three columns, so 5 becomes two blanks and a 5 while 100 fills
  // the field. A longer number stands whole and pushes the rest of the row to the right; it is not
  // cut.
  const std::vector<Case> cases = {
      {"5", "3", "  5"},       {"100", "3", "100"},
      {"12345", "3", "12345"}, {"2147483647", "3", "2147483647"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("HighConference " + c.high);
    Board b;
    b.WriteBoardFile(c.high);
    Console console;
    const Ending end = RunUploads({b.config, c.conference}, console);
    ASSERT_EQ(end.exit_code, 0);
    ExpectStatusRow(console.screen, 6, "Processing file[s] : \xAF Reading [" + c.field + "] conferences");
  }
}

// A board whose highest conference is below 0 has none at all: every
// conference is refused, and nothing is erased or written.
TEST(RunUploads, ANegativeHighestRefusesEveryConference) {
  Board b;
  b.WriteBoardFile("-1");
  WriteFile(b.List("FILES.-1"), FilesLines(1));
  Touch(b, {"UPLOADS.0"});
  // The three values lie at, above and below the highest of -1. Conference -1 equals the highest
  // and even has a FILES list, yet it is refused with exit code 2 like the others.
  for (const std::string conference : {"-1", "0", "-2"}) {
    Console console;
    EXPECT_EQ(RunUploads({b.config, conference}, console).exit_code, 2) << conference;
    EXPECT_EQ(DirectoryNames(b.lists), (std::vector<std::string>{"FILES.-1", "UPLOADS.0"}));
  }
}

TEST(RunUploads, TheConferenceTextHasNoZerosInFront) {
  Board b;
  WriteFile(b.List("FILES.3"), FilesLines(2));
  Console console;
  // The argument is taken as a number and the names are built from that number, so 03 reads
  // FILES.3 and writes UPLOADS.3. Using the argument's own text would look for FILES.03 and leave
  // an UPLOADS.03 that the sweep does not recognise.
  ASSERT_EQ(RunUploads({b.config, "03"}, console).exit_code, 0);
  ExpectStatusRow(console.screen, 7, "DONE - 2 Files Found for conference [3]");
  EXPECT_EQ(DirectoryNames(b.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3"}));
}

TEST(RunUploads, EachRunSweepsTheListsOfAllConferences) {
  Board b(12);
  Console first;
  ASSERT_EQ(RunUploads({b.config, "1"}, first).exit_code, 0);
  EXPECT_EQ(DirectoryNames(b.lists), std::vector<std::string>{"UPLOADS.1"});
  Console second;
  // The run for conference 2 also erases the list of conference 1, so one list is left after each
  // run. The board has no FILES list here, and a list is still written.
  ASSERT_EQ(RunUploads({b.config, "2"}, second).exit_code, 0);
  EXPECT_EQ(DirectoryNames(b.lists), std::vector<std::string>{"UPLOADS.2"});
}

TEST(RunUploads, TheFilesListChoosesTheBranch) {
  struct Case {
    const char* what;
    std::function<void(const Board&)> arrange;
    std::string row7;
  };
  // Each case ends with exit code 0 and a written UPLOADS.3; the branch shows on row 7 alone.
  // Blank lines do not count as files, the name is found in lower case, and a directory called
  // FILES.3 is treated like an absent list.
  const std::vector<Case> cases = {
      {"FILES absent", [](const Board&) {}, "DONE - NO Files found for conference [3]"},
      {"FILES read-only",
       [](const Board& b) {
         WriteFile(b.List("FILES.3"), FilesLines(3));
         MakeReadOnly(b.List("FILES.3"));
       },
       "DONE - 3 Files Found for conference [3]"},
      {"FILES empty", [](const Board& b) { WriteFile(b.List("FILES.3"), ""); },
       "DONE - NO Files found for conference [3]"},
      {"FILES of blank lines only", [](const Board& b) { WriteFile(b.List("FILES.3"), "\r\n  \r\n\t\r\n"); },
       "DONE - NO Files found for conference [3]"},
      {"FILES in lower case", [](const Board& b) { WriteFile(b.List("files.3"), FilesLines(4)); },
       "DONE - 4 Files Found for conference [3]"},
      {"FILES a directory", [](const Board& b) { std::filesystem::create_directory(b.List("FILES.3")); },
       "DONE - NO Files found for conference [3]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b;
    c.arrange(b);
    Console console;
    const Ending end = RunUploads({b.config, "3"}, console);
    EXPECT_EQ(end.exit_code, 0);
    ExpectStatusRow(console.screen, 7, c.row7);
    EXPECT_TRUE(PathExists(b.List("UPLOADS.3")));
  }
}

TEST(RunUploads, ARelativePathIsTheListDirectoryOnce) {
  Board b(12);
  b.values[0] = "LISTS";    // entered from where the run starts, in any case
  b.values[8] = "..\\pcb";  // and PCBOARD.DAT from the list directory
  b.WriteConfig();
  WriteFile(b.List("FILES.3"), FilesLines(1));
  Touch(b, {"UPLOADS.0", "UPLOADS.12"});
  Ending end;
  Console console;
  {
    // The guard lives for the run alone. The ending and the console are declared outside the block
    // so that the checks can still read them once the guard is gone.
    CwdGuard cwd(b.root.path);
    end = RunUploads({"board.cnf", "3"}, console);
  }
  ASSERT_EQ(end.exit_code, 0);
  ExpectStatusRow(console.screen, 6, "Processing file[s] : \xAF Reading [ 12] conferences");
  ExpectStatusRow(console.screen, 7, "DONE - 1 Files Found for conference [3]");
  EXPECT_EQ(DirectoryNames(b.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3"}));
  // The root must hold the same three entries as before. A list written relative to the starting
  // directory, and not to the list directory, would appear here.
  EXPECT_EQ(DirectoryNames(b.root.path), (std::vector<std::string>{"board.cnf", "lists", "pcb"}));
}

TEST(RunUploads, NoFileIsErasedOrWrittenBeforeBothSettingsStagesPass) {
  Board b(12);
  WriteFile(b.List("FILES.3"), FilesLines(2));
  Touch(b, {"UPLOADS.0", "UPLOADS.3", "UPLOADS.12"});
  const auto before = TreeSnapshot(b.root.path);

  Console above;
  // Conference 13 is one above the highest, so the run is refused with 2 after the configuration
  // was read. The old lists must still be there, since the sweep may start only once the
  // conference is accepted.
  Ending end = RunUploads({b.config, "13"}, above);
  EXPECT_EQ(end.exit_code, 2);
  EXPECT_FALSE(end.runtime_error);
  EXPECT_EQ(TreeSnapshot(b.root.path), before);
  EXPECT_EQ(RowText(above.screen, 6), Row(""));

  b.values[3] = "";
  b.WriteConfig();
  // A second snapshot is needed because rewriting the configuration changed the tree itself;
  // compared with the first one, the check would fail even if the run touched nothing.
  const auto with_bad_config = TreeSnapshot(b.root.path);
  Console faulty;
  end = RunUploads({b.config, "3"}, faulty);
  EXPECT_EQ(end.exit_code, 1);
  EXPECT_EQ(TreeSnapshot(b.root.path), with_bad_config);
}

// The sweep of every old list up to the highest, none kept.
Outcome SweepAll(platform::Disk& disk, int32_t high) {
  // The call needs somewhere to put this result, but it is dropped on return: the tests judge the
  // sweep by its outcome and by the names left in the directory.
  OldLists kept;
  return SweepOldLists(disk, high, {}, kept);
}

// The sweep with the list directory current, as the configuration stage leaves it.
struct Sweep {
  Board b{12};
  TestDisk disk;
  Sweep() {
    // The board is declared before the disk, so its directories exist when this body runs. The
    // check is an EXPECT because gtest's ASSERT macros return from the function, which a
    // constructor does not allow.
    EXPECT_EQ(platform::ChangeDir(disk, b.lists), platform::kOk);
  }
};

TEST(SweepOldLists, ErasesTheListsUpToTheHighestAndNothingElse) {
  Sweep t;
  // Numbers 4, 5 and 6 are left out here because they are set up below in special forms: a
  // directory, a read-only file and a name in lower case.
  for (int n = 0; n <= 12; ++n)
    if (n != 4 && n != 5 && n != 6) Touch(t.b, {"UPLOADS." + std::to_string(n)});
  std::filesystem::create_directory(t.b.List("UPLOADS.4"));
  // Apart from 5 and 6, these are near misses: a zero in front, a number above the highest, a
  // sign, no number, a letter or blank in it, a number too large for 32 bits, a longer name, and
  // the board's other lists.
  Touch(t.b, {"UPLOADS.5", "uploads.6", "UPLOADS.03", "UPLOADS.13", "UPLOADS.-1", "UPLOADS.", "UPLOADS.1A",
              "UPLOADS.+1", "UPLOADS. 1", "UPLOADS.99999999999999999999", "XUPLOADS.1", "FILES.3", "SIZE.3"});
  MakeReadOnly(t.b.List("UPLOADS.5"));

  // An empty outcome means the run may go on. The directory UPLOADS.4 and the read-only UPLOADS.5
  // stay where they are without counting as failures.
  EXPECT_FALSE(SweepAll(t.disk, 12).has_value());
  EXPECT_EQ(DirectoryNames(t.b.lists),
            (std::vector<std::string>{"FILES.3", "SIZE.3", "UPLOADS.", "UPLOADS. 1", "UPLOADS.+1", "UPLOADS.-1",
                                      "UPLOADS.03", "UPLOADS.13", "UPLOADS.1A", "UPLOADS.4", "UPLOADS.5",
                                      "UPLOADS.99999999999999999999", "XUPLOADS.1"}));
}

// Every entry that is a swept name in any case goes, as a board under a DOS
// emulator may leave several; a read-only one stays as always.
TEST(SweepOldLists, EveryCaseOfASweptNameIsErased) {
  Sweep t;
  // Number 7 pairs a read-only name with an erasable one, so the first must not shield the second.
  // Number 8 has three spellings and none wholly in capitals, so erasing one match per number
  // would not be enough.
  Touch(t.b, {"UPLOADS.7", "uploads.7", "uploads.8", "Uploads.8", "upLoads.8", "UPLOADS.9", "uploads.9"});
  MakeReadOnly(t.b.List("UPLOADS.7"));
  EXPECT_FALSE(SweepAll(t.disk, 12).has_value());
  EXPECT_EQ(DirectoryNames(t.b.lists), std::vector<std::string>{"UPLOADS.7"});
}

TEST(SweepOldLists, TheHighestBoundsTheSweep) {
  struct Case {
    int32_t high;
    std::vector<std::string> kept;
  };
  // The highest is itself swept: 0 erases UPLOADS.0, and 2147483646 spares just the name one above
  // it. A negative highest erases nothing. With INT32_MAX the sum high + 1 does not fit in 32
  // bits, so the bound must be tested without it.
  const std::vector<Case> cases = {
      {-1, {"UPLOADS.0", "UPLOADS.1", "UPLOADS.2147483647"}},
      {INT32_MIN, {"UPLOADS.0", "UPLOADS.1", "UPLOADS.2147483647"}},
      {0, {"UPLOADS.1", "UPLOADS.2147483647"}},
      {2147483646, {"UPLOADS.2147483647"}},
      {INT32_MAX, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "HighConference " << c.high);
    Sweep t;
    Touch(t.b, {"UPLOADS.0", "UPLOADS.1", "UPLOADS.2147483647"});
    EXPECT_FALSE(SweepAll(t.disk, c.high).has_value());
    EXPECT_EQ(DirectoryNames(t.b.lists), c.kept);
  }
}

TEST(SweepOldLists, ARelativePathSweepsTheListDirectory) {
  Board b(12);
  Touch(b, {"UPLOADS.0", "UPLOADS.3"});
  CwdGuard cwd(b.root.path);
  TestDisk disk;
  ASSERT_EQ(platform::ChangeDir(disk, "lists"), platform::kOk);
  EXPECT_FALSE(SweepAll(disk, 12).has_value());
  EXPECT_TRUE(DirectoryNames(b.lists).empty());
}

// A list that cannot be erased ends the run with 5; the names after it stay
// untried.
TEST(SweepOldLists, AFailedEraseEndsTheRunAndStopsTheSweep) {
  Board b(12);
  WriteFile(b.List("FILES.3"), FilesLines(2));
  Touch(b, {"UPLOADS.0", "UPLOADS.1", "UPLOADS.2"});
  platform::posix::CallsGuard guard;
  // The hook passes other names on through SystemCalls; going through ActiveCalls would call the
  // hook itself again without end. EACCES for UPLOADS.1 is what turns into exit code 5.
  platform::posix::ActiveCalls().unlinkat = [](int dir, const char* path, int flags) {
    if (std::string_view(path) == "UPLOADS.1") {
      errno = EACCES;
      return -1;
    }
    return platform::posix::SystemCalls().unlinkat(dir, path, flags);
  };
  Console console;
  const Ending end = RunUploads({b.config, "3"}, console);
  ASSERT_TRUE(end.runtime_error);
  EXPECT_EQ(end.exit_code, 5);
  // Rows 7 and 9 stay blank because the run ends in the sweep, before the files are counted and
  // before the closing row.
  EXPECT_EQ(RowText(console.screen, 7), Row(""));
  EXPECT_EQ(RowText(console.screen, 9), Row(""));
  // The number is fixed at 005, while the address is checked for its form alone: two groups of
  // four capital hex digits.
  EXPECT_TRUE(std::regex_match(RuntimeErrorLine(end), std::regex("Runtime error 005 at [0-9A-F]{4}:[0-9A-F]{4}\\.")))
      << RuntimeErrorLine(end);
  // This result depends on the sweep trying the names in the order 0, 1, 2. In plain directory
  // order, UPLOADS.2 might be erased before the refusal is met.
  EXPECT_EQ(DirectoryNames(b.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.1", "UPLOADS.2"}))
      << "UPLOADS.0 erased, UPLOADS.1 refused, UPLOADS.2 not tried, no UPLOADS.3 written";
}

// Another run in the same list directory may erase a list between this
// run's listing and its erase; the sweep passes over it and the run goes on.
TEST(SweepOldLists, AListAnotherRunErasedFirstIsPassedOver) {
  struct Case {
    const char* what;
    void (*hook)();
  } const cases[] = {
      {"gone at the erase",
       [] {
         // The file is really erased first and the call then reports ENOENT, so the sweep sees the
         // error of a lost race and the directory matches it.
         platform::posix::ActiveCalls().unlinkat = [](int dir, const char* path, int flags) {
           if (std::string_view(path) == "UPLOADS.1") {
             platform::posix::SystemCalls().unlinkat(dir, path, flags);  // the other run
             errno = ENOENT;
             return -1;
           }
           return platform::posix::SystemCalls().unlinkat(dir, path, flags);
         };
       }},
      {"gone at the look before the erase",
       [] {
         // Here the file goes just before the real look, which then fails with ENOENT by itself.
         // Should the name be looked at again, the second erase finds nothing and its result is
         // ignored.
         platform::posix::ActiveCalls().fstatat = [](int dir, const char* path, struct stat* st, int flags) {
           if (std::string_view(path) == "UPLOADS.1") platform::posix::SystemCalls().unlinkat(dir, path, 0);
           return platform::posix::SystemCalls().fstatat(dir, path, st, flags);
         };
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board b(12);
    WriteFile(b.List("FILES.3"), FilesLines(2));
    Touch(b, {"UPLOADS.0", "UPLOADS.1", "UPLOADS.2"});
    platform::posix::CallsGuard guard;
    c.hook();
    Console console;
    const Ending end = RunUploads({b.config, "3"}, console);
    EXPECT_FALSE(end.runtime_error) << RuntimeErrorLine(end);
    EXPECT_EQ(end.exit_code, 0);
    // UPLOADS.2 must be gone as well: passing over UPLOADS.1 may not stop the sweep, unlike the
    // refused erase in the test above.
    EXPECT_EQ(DirectoryNames(b.lists), (std::vector<std::string>{"FILES.3", "UPLOADS.3"}));
  }
}

// What the hooks below saw, in order.
std::vector<std::string>& Trace() {
  // The hooks capture nothing, so what they see reaches the test through this static list. It
  // outlives a test, which is why it must be cleared before hooks that write to it are used.
  static std::vector<std::string> events;
  return events;
}

// What a descriptor stands for in the trace: the list directory, or a file and its size.
std::string Described(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return "?";
  return S_ISDIR(st.st_mode) ? "directory" : "file of " + std::to_string(st.st_size) + " bytes";
}

// A power cut right after the run must find the whole list or the old one:
// the list's data is flushed before it takes its name, and the directory
// that holds the name after.
TEST(Durability, TheListIsFlushedBeforeItsNameAndTheDirectoryAfter) {
  Board b(12);
  WriteFile(b.List("FILES.3"), FilesLines(5));
  WriteFile(b.List("SIZE.3"), "100\r\n");
  Trace().clear();
  platform::posix::CallsGuard guard;
  // The event is recorded before the real call is made, so the trace holds the order in which the
  // calls were asked for, whether or not they succeed.
  platform::posix::ActiveCalls().fsync = [](int fd) {
    Trace().push_back("flush " + Described(fd));
    return platform::posix::SystemCalls().fsync(fd);
  };
  platform::posix::ActiveCalls().renameat = [](int from_dir, const char* from, int to_dir, const char* to) {
    Trace().push_back("rename to " + std::string(to));
    return platform::posix::SystemCalls().renameat(from_dir, from, to_dir, to);
  };
  Console console;
  const Ending end = RunUploads({b.config, "3"}, console);
  ASSERT_EQ(end.exit_code, 0);
  const std::string list = ReadFile(b.List("UPLOADS.3"));
  // The size at the flush must equal that of the finished list; bytes written after the flush
  // would make the two differ. The whole trace is compared, so an extra flush or rename fails too.
  EXPECT_EQ(Trace(), (std::vector<std::string>{"flush file of " + std::to_string(list.size()) + " bytes",
                                               "rename to UPLOADS.3", "flush directory"}));
}

// Memory that runs out while the list is written ends the run with 203, and
// the unfinished list goes with the stack: here one with a name, as on a
// file system without unnamed files.
TEST(HeapOverflow, EndsTheRunWith203AndLeavesNoTemporary) {
  Board b(12);
  WriteFile(b.List("FILES.3"), FilesLines(5));
  platform::posix::CallsGuard guard;
  platform::posix::ActiveCalls().openat = [](int dir, const char* path, int flags, mode_t mode) {
    // O_TMPFILE is made of several bits and shares one with O_DIRECTORY, so the whole mask is
    // compared. A test for any common bit would also refuse the plain opening of a directory.
    if ((flags & O_TMPFILE) == O_TMPFILE) {
      errno = EOPNOTSUPP;
      return -1;
    }
    return platform::posix::SystemCalls().openat(dir, path, flags, mode);
  };
  // The exception strikes when the list is flushed, at which point the named temporary already
  // exists and has to be removed on the way out. The return type is spelled out because a body
  // that merely throws would be deduced as void.
  platform::posix::ActiveCalls().fsync = [](int) -> int { throw std::bad_alloc(); };
  Console console;
  const Ending end = RunUploads({b.config, "3"}, console);
  EXPECT_TRUE(end.runtime_error);
  EXPECT_EQ(end.exit_code, 203);
  EXPECT_EQ(RuntimeErrorLine(end), "Runtime error 203 at 0004:0F1E.");
  // Neither UPLOADS.3 nor a temporary may remain; the list gets its name after the flush, and that
  // flush did not succeed.
  EXPECT_EQ(DirectoryNames(b.lists), (std::vector<std::string>{"FILES.3"}));
}

TEST(ConferenceText, DecimalWithTheSignFirst) {
  // INT32_MIN is the edge to keep: its positive counterpart does not fit in 32 bits, so the text
  // cannot be made by negating the number in the same type.
  const std::vector<std::pair<int32_t, std::string>> table = {
      {0, "0"}, {3, "3"}, {-1, "-1"}, {32768, "32768"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"}};
  for (const auto& [conference, text] : table) EXPECT_EQ(ConferenceText(conference), text);
}

TEST(RuntimeErrorLine, ThreeDigitsAndASegmentOffsetInHex) {
  // The upper 16 bits of the address are the segment and the lower 16 the offset, so 0x00030035
  // reads 0003:0035. Error numbers are filled to three digits, 5 becoming 005, and the file name
  // given does not appear in the line.
  const std::vector<std::pair<Ending, std::string>> table = {
      {RuntimeError(platform::kAccessDenied, 0x0003'0035, "UPLOADS.3"), "Runtime error 005 at 0003:0035."},
      {RuntimeError(platform::kFileNotFound, 0, "UPLOADS.3"), "Runtime error 002 at 0000:0000."},
      {RuntimeError(platform::kWriteFault, 0x0001'ABCD, "UPLOADS.3"), "Runtime error 101 at 0001:ABCD."},
      {RuntimeError(platform::kReadFault, 0xFFFF'FFFF, "UPLOADS.3"), "Runtime error 100 at FFFF:FFFF."},
      {HeapOverflow(), "Runtime error 203 at 0004:0F1E."},
  };
  for (const auto& [end, line] : table) EXPECT_EQ(RuntimeErrorLine(end), line);
}

// Standard output is not the screen's terminal here (the display draws
// nothing): the line goes out, and the screen's cursor stays where it was.
TEST(RuntimeErrorLine, GoesToStandardOutputAndTheScreenStaysAsItWas) {
  Console console;
  ClearScreen(console.screen);
  // The cursor is put at a known place first, so that the check at the end can tell whether the
  // report moved it.
  GotoXY(console.screen, 1, 6);
  testing::internal::CaptureStdout();
  ReportRuntimeError(console, RuntimeError(platform::kAccessDenied, 0x0001'017A, "UPLOADS.3"));
  // The report adds the line end itself; RuntimeErrorLine returns the text without one.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Runtime error 005 at 0001:017A.\n");
  EXPECT_EQ(RowText(console.screen, 6), Row(""));
  ExpectCursor(console.screen, 1, 6);
}

}  // namespace

namespace {

// --help, -h, /? and --version alone are answered on standard output; any
// other single argument is a run that lacks its second.
TEST(CommandLineInfo, TheUsageAndTheVersionAndNothingElse) {
  for (const char* ask : {"--help", "-h", "/?"}) {
    const std::optional<std::string> text = CommandLineInfo({ask});
    ASSERT_TRUE(text.has_value()) << ask;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // text begins with the usage line.
    EXPECT_EQ(text->rfind("usage: uploads [OPTION...] CONFIGFILE CONFERENCE\n", 0), 0u) << ask;
    EXPECT_NE(text->find("Exit codes"), std::string::npos) << ask;
  }
  EXPECT_EQ(CommandLineInfo({"--version"}), std::string("uploads " UPLOADS_VERSION "\n"));
  // The match is exact and the word must stand alone: another case, a single dash before help, or
  // a second argument on either side gives no text, and the arguments go on to the run.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {}, {"--HELP"}, {"-help"}, {"3"}, {"--help", "3"}, {"board.cnf", "--version"}})
    EXPECT_FALSE(CommandLineInfo(args).has_value()) << args.size();
}

}  // namespace
