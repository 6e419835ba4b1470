// The shared file and screen helpers: the centred title, the existence test
// that guards every list file, and the erase of old lists.
#include "run/sweep.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "checks.h"
#include "test_support.h"
#include "screen/screen.h"

namespace {

// Distinct letters so that every cell shows which byte landed there.
std::string Text(size_t length) {
  // The letters repeat after 26, so a text shifted by less than that cannot pass for the right
  // one.
  std::string text(length, ' ');
  for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>('A' + i % 26);
  return text;
}

// The column is (80 - length) / 2, rounded down: length 11 gives 69 / 2 = 34, and 77 and 78 both
// give 1. 78 is the longest text that still gets a column on the screen. The cursor starts at
// column 5 of row 9, away from the target, so a move that did not happen would show.
TEST(WriteCentered, ColumnByLength) {
  const std::vector<std::pair<size_t, int>> table = {{0, 40}, {1, 39}, {10, 35}, {11, 34}, {66, 7},
                                                     {67, 6}, {76, 2}, {77, 1},  {78, 1}};
  for (const auto& [length, column] : table) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    Screen s;
    ClearScreen(s);
    GotoXY(s, 5, 9);
    SetColour(s, kWhite);
    const std::string text = Text(length);
    WriteCentered(s, text, 3);
    for (size_t i = 0; i < length; ++i) {
      const Cell& cell = CellAt(s, column + static_cast<int>(i), 3);
      ASSERT_EQ(cell.ch, static_cast<uint8_t>(text[i])) << "byte " << i;
      ASSERT_EQ(cell.colour, kWhite);
    }
    EXPECT_EQ(s.column, column + static_cast<int>(length)) << "cursor behind the text";
    EXPECT_EQ(s.row, 3);
    EXPECT_EQ(s.colour, kWhite) << "the colour stays as it was";
    // Column 1 has no left neighbour to look at. For the others a blank there shows that the text
    // does not begin too early.
    if (column > 1) {
      EXPECT_EQ(CellAt(s, column - 1, 3).ch, ' ');
    }
    EXPECT_EQ(CellAt(s, 5, 9).ch, ' ') << "nothing at the old cursor";
  }
}

// For 79 characters the formula gives column 0, and for more a value of 0 or below, so there is no
// valid place to move to. The text is then written from wherever the cursor stands.
TEST(WriteCentered, From79CharactersTheCursorDoesNotMove) {
  for (const size_t length : {79u, 80u, 81u, 160u, 255u}) {
    SCOPED_TRACE(testing::Message() << "length " << length);
    Screen s;
    ClearScreen(s);
    GotoXY(s, 5, 9);
    const std::string text = Text(length);
    WriteCentered(s, text, 3);
    EXPECT_EQ(RowText(s, 3), std::string(80, ' ')) << "the given row is not used";
    // From column 5 of row 9 on, wrapping at the right edge.
    for (size_t i = 0; i < length; ++i) {
      // Cells are counted from 0 along the rows, so column 5 of row 9 is 8 * 80 + 4 = 644. The
      // division and remainder by 80 turn the count back into a row and column that start at 1.
      const int at = 8 * 80 + 4 + static_cast<int>(i);
      ASSERT_EQ(CellAt(s, at % 80 + 1, at / 80 + 1).ch, static_cast<uint8_t>(text[i])) << "byte " << i;
    }
    // The longest text ends at 644 + 255 = 899, which is column 20 of row 12. That is well above
    // the bottom row, so no scrolling disturbs the count.
    const int end = 8 * 80 + 4 + static_cast<int>(length);
    EXPECT_EQ(s.column, end % 80 + 1);
    EXPECT_EQ(s.row, end / 80 + 1);
  }
}

// Rows run from 1 to 25. Column 38 would be valid for "abc", yet a bad row alone cancels the whole
// move, column included.
TEST(WriteCentered, ARowOffTheScreenLeavesTheCursorWhereItStood) {
  for (const int row : {0, 26, -1, 255}) {
    SCOPED_TRACE(testing::Message() << "row " << row);
    Screen s;
    ClearScreen(s);
    GotoXY(s, 5, 9);
    WriteCentered(s, "abc", row);
    // substr counts from 0, so 4 is column 5, where the cursor stood.
    EXPECT_EQ(RowText(s, 9).substr(4, 3), "abc") << "written from the old cursor, not from column 38";
    EXPECT_EQ(s.column, 8);
    EXPECT_EQ(s.row, 9);
  }
}

// A directory with one of everything the existence tests meet.
struct Entries {
  // Has to stay the first member: the paths below are built from it, and members are initialised
  // in the order of their declaration.
  TempDir dir;
  std::string plain = dir / "FILES.3";
  std::string empty = dir / "EMPTY.3";
  std::string read_only = dir / "UPLOADS.5";
  std::string directory = dir / "UPLOADS.4";
  std::string fifo = dir / "PIPE.1";
  Entries() {
    WriteFile(plain, "C:\\UP\\A.ZIP\r\n");
    WriteFile(empty, "");
    WriteFile(read_only, "old list\r\n");
    MakeReadOnly(read_only);
    mkdir(directory.c_str(), 0755);
    mkfifo(fifo.c_str(), 0666);
  }
};

// The attribute decides what a name is, never whether this user could open it.
TEST(Look, TellsAFileByItsAttributeWithoutOpeningIt) {
  Entries e;
  Watchdog watchdog;  // a FIFO opened the ordinary way would block here
  TestDisk disk;
  const std::string dangling = e.dir / "UPLOADS.7", linked = e.dir / "UPLOADS.8";
  ASSERT_EQ(symlink("nowhere", dangling.c_str()), 0);
  ASSERT_EQ(symlink(e.plain.c_str(), linked.c_str()), 0);
  const std::string closed = e.dir / "UPLOADS.6";  // a write bit, and nobody may open it
  WriteFile(closed, "old list\r\n");
  chmod(closed.c_str(), 0200);
  using platform::Standing;
  struct Case {
    const char* what;
    std::string name;
    Standing standing;
  };
  const std::vector<Case> cases = {
      {"empty name", "", Standing::kNothing},
      {"missing file", e.dir / "FILES.9", Standing::kNothing},
      {"missing directory on the way", e.dir / "nowhere/FILES.3", Standing::kNothing},
      {"a file taken for a directory", e.plain + "/x", Standing::kNothing},
      {"a NUL in the name", e.plain + std::string(1, '\0') + "x", Standing::kNothing},
      {"a directory", e.directory, Standing::kDirectory},
      {"FIFO", e.fifo, Standing::kOther},
      // The read-only attribute holds for root too, who could write anyway.
      {"read-only file", e.read_only, Standing::kReadOnlyFile},
      {"empty file", e.empty, Standing::kFile},
      {"plain file", e.plain, Standing::kFile},
      {"a file with a write bit that does not open", closed, Standing::kFile},
      {"a link to nothing", dangling, Standing::kLinkToNothing},
      {"a link to a file", linked, Standing::kFile},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::Look(disk, c.name), c.standing) << c.what;
  EXPECT_EQ(ReadFile(e.plain), "C:\\UP\\A.ZIP\r\n") << "the test reads and writes nothing";
  EXPECT_EQ(ReadFile(e.empty), "");
}

// The sweep's look at many names of a listing answers for each as the look
// at one name does: what stands there, and whether the directory lets it go,
// for root and for another user in a sticky directory.
TEST(LookListed, AnswersForEachNameAsLookAndMayEraseDo) {
  Entries e;
  Watchdog watchdog;
  chmod(e.dir.path.c_str(), 01777);
  const std::vector<std::string> names = {"FILES.3",   "UPLOADS.5", "UPLOADS.4", "PIPE.1",   "UPLOADS.7",
                                          "UPLOADS.8", "UPLOADS.9", "UPLOADS.10", "UPLOADS.11", "ROOTS.1",
                                          "gone"};
  ASSERT_EQ(symlink("nowhere", (e.dir / "UPLOADS.7").c_str()), 0);
  ASSERT_EQ(symlink("FILES.3", (e.dir / "UPLOADS.8").c_str()), 0);
  ASSERT_EQ(symlink("UPLOADS.5", (e.dir / "UPLOADS.9").c_str()), 0);
  ASSERT_EQ(symlink("UPLOADS.4", (e.dir / "UPLOADS.10").c_str()), 0);
  ASSERT_EQ(symlink("UPLOADS.11", (e.dir / "UPLOADS.11").c_str()), 0);  // a link to itself
  if (geteuid() == 0) {
    // The board's own files, and one of root's, which a sticky directory keeps from the board.
    for (const std::string& name : names)
      if (name != "ROOTS.1") lchown((e.dir / name).c_str(), kNobody, kNobody);
    WriteFile(e.dir / "ROOTS.1", "root's list\r\n");
  }
  // Differences between the two looks, as "name: what".
  const auto differences = [&]() {
    std::string found;
    TestDisk disk;
    if (platform::ChangeDir(disk, e.dir.path) != platform::kOk) return std::string("the directory cannot be entered");
    const std::vector<platform::ListedEntry> entries = platform::LookListed(disk, names);
    for (size_t i = 0; i < names.size(); ++i) {
      if (entries[i].standing != platform::Look(disk, names[i])) found += names[i] + ": the standing; ";
      if (entries[i].may_erase != platform::MayErase(disk, names[i])) found += names[i] + ": may erase; ";
    }
    return found;
  };
  EXPECT_EQ(differences(), "");
  if (geteuid() != 0) return;
  const int code = AsNobody([&] {
    const std::string found = differences();
    std::fprintf(stderr, "%s\n", found.c_str());
    return found.empty() ? 0 : 1;
  });
  EXPECT_EQ(code, 0) << "as the board's user, what differs is on the standard error stream";
  TestDisk disk;
  ASSERT_EQ(platform::ChangeDir(disk, e.dir.path), platform::kOk);
  EXPECT_EQ(platform::Look(disk, "files.3"), platform::Standing::kFile) << "the look of one name ignores case";
  EXPECT_EQ(platform::LookListed(disk, {"files.3"})[0].standing, platform::Standing::kNothing)
      << "a listed name is looked at exactly";
}

TEST(DeleteIfExists, ErasesAFileAndLeavesAnythingElseWithoutAWord) {
  Entries e;
  Watchdog watchdog;
  TestDisk disk;
  // An empty Outcome lets the run go on. It is expected both for names where nothing exists and
  // for entries that are left alone.
  for (const std::string& name : {e.dir / "UPLOADS.9", e.read_only, e.directory, e.fifo, std::string()}) {
    const Outcome end = DeleteIfExists(disk, name);
    EXPECT_FALSE(end.has_value()) << name;
  }
  // POSIX lets a file be unlinked whatever its own mode, as long as the directory is writable. The
  // read-only list therefore survives only because its attribute is looked at first.
  EXPECT_TRUE(PathExists(e.read_only));
  EXPECT_EQ(ReadFile(e.read_only), "old list\r\n");
  EXPECT_TRUE(PathExists(e.directory));
  EXPECT_TRUE(PathExists(e.fifo));

  for (const std::string& name : {e.plain, e.empty}) {
    EXPECT_FALSE(DeleteIfExists(disk, name).has_value()) << name;
    EXPECT_FALSE(PathExists(name)) << name;
  }
}

// A list the sysop's account may write but not erase: nobody owns the file,
// root owns the directory.
TEST(DeleteIfExists, AFileThatCannotBeErasedEndsTheRunWithFive) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to arrange a file that opens for writing but cannot be erased";
  TempDir root;
  // The other account needs search permission on each directory down to the file, or it could not
  // even see it.
  chmod(root.path.c_str(), 0755);
  const std::string locked = root / "locked";
  // With mode 0755 and root as owner, others may enter the directory but not remove names from it.
  // This is what makes the erase fail.
  ASSERT_EQ(mkdir(locked.c_str(), 0755), 0);
  const std::string victim = locked + "/UPLOADS.3";
  WriteFile(victim, "old list\r\n");
  ASSERT_EQ(chown(victim.c_str(), kNobody, kNobody), 0);
  chmod(victim.c_str(), 0644);

  const int code = AsNobody([&] {
    TestDisk disk;
    // Anything but a plain file would be left without a word, and the missing ending would then
    // say nothing about a failed erase.
    if (platform::Look(disk, victim) != platform::Standing::kFile) return 10;
    const Outcome end = DeleteIfExists(disk, victim);
    // Has to come before the two lines that look into the ending, since an empty Outcome must not
    // be dereferenced. Each failed step returns a number of its own, none of them the expected 5.
    if (!end) return 11;
    if (!end->runtime_error) return 12;
    return end->exit_code;
  });
  EXPECT_EQ(code, 5) << "10: not accepted, 11: no ending, 12: no run-time error line";
  EXPECT_EQ(ReadFile(victim), "old list\r\n");
}

}  // namespace
