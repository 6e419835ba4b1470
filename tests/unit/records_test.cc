// Upload records: the bare name of each FILES line, its list cell, and the
// reading pass that turns a real FILES file into records with the last marked,
// and the runs of plain cells written straight into the writer's buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "stages.h"
#include "list/records.h"
#include "list/upload_list.h"
#include "expected_list.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "test_support.h"
#include "util/textio.h"

namespace {

// Reads lines up to the next upload and makes its Entry, as the list stage
// reads them; false when the file (or a read failure) ends first.
bool ReadUpload(TextReader& reader, const Config& config, NameScratch& scratch, UploadRecord& record) {
  UploadName name;
  if (!ReadUploadName(reader, scratch, name)) return false;
  MakeEntryOfName(name.bytes, config, record, name.tail);
  return true;
}

Config UsualColours() {
  Config c;
  c.Klor1 = "@X0B";
  c.Klor3 = "@X0F";
  return c;
}

// The cell as the layout table spells it with the usual codes.
std::string Cell(const std::string& display) { return "@X0B[@X0F" + display + "@X0B]"; }

TEST(ExtractName, TakesTheNameAfterTheDriveAndTheLastSeparator) {
  struct Case {
    std::string line, name;
  } const cases[] = {
      {"C:\\PCB\\UPLOAD\\GAME.ZIP", "GAME.ZIP"},
      {"C:\\GAME.ZIP", "GAME.ZIP"},
      {"C:\\A\\B\\C\\D\\F.ZIP", "F.ZIP"},
      {"C:\\BBS\\PCB\\FILES\\CONF3\\UPLOADS\\GAME.ZIP", "GAME.ZIP"},  // six, at any depth
      {"C:\\A\\B\\C\\D\\E\\F\\G\\H.ZIP", "H.ZIP"},
      {"C:/PCB/UPLOAD/ONE.ZIP", "ONE.ZIP"},  // "/" separates too
      {"C:\\PCB/UPLOAD\\MIX/TWO.ZIP", "TWO.ZIP"},
      {"/home/bbs/up/unix.tgz", "unix.tgz"},
      {"C:UPLOAD\\GAME.ZIP", "GAME.ZIP"},  // relative to the drive's directory
      {"c:GAME.ZIP", "GAME.ZIP"},          // a drive with no separator
      {"GAME.ZIP", "GAME.ZIP"},            // no drive: the line is the name
      {"UP\\GAME.ZIP", "GAME.ZIP"},
      {"\\\\SERVER\\SHARE\\F.ZIP", "F.ZIP"},  // UNC
      {"1:GAME.ZIP", "1:GAME.ZIP"},           // no letter, no drive
      {"", ""},
      {"C", "C"},
      {"C:", ""},
      {"C:\\UPLOAD\\", ""},  // ends in a separator
      {"C:\\" + std::string(70, 'D') + "\\GAME.ZIP", "GAME.ZIP"},
      {"C:\\A\\B\\C\\D\\" + std::string(70, 'N'), std::string(70, 'N')},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractName(c.line), c.name) << "line: " << c.line;
}

TEST(IsUpload, ANameNeedsAByteAboveTheBlank) {
  EXPECT_TRUE(IsUpload("A"));
  EXPECT_TRUE(IsUpload(" \t\xE1"));
  for (const std::string& name : {std::string(), std::string("   "), std::string("\t \x01\x1f"), std::string(1, '\0')})
    EXPECT_FALSE(IsUpload(name)) << testing::PrintToString(name);
}

TEST(MakeEntry, RightAlignsToTwelveAndUpperCasesAsciiOnly) {
  struct Case {
    std::string line, display;
  } const cases[] = {
      {"c:\\pcb\\upload\\game.zip", "    GAME.ZIP"},
      {"C:\\UP\\ABCDEFGH.ZIP", "ABCDEFGH.ZIP"},            // exactly 12: no blanks
      {"C:\\UP\\ABCDEFGHI.ZIP", std::string(16, ' ') + "ABCDEFGHI.ZIP"},  // 13: two places, 29 columns
      {"C:\\UP\\averyverylongname.arj", std::string(8, ' ') + "AVERYVERYLONGNAME.ARJ"},
      {"C:\\UP\\caf\x82-z{}.zip", "CAF\x82-Z{}.ZIP"},      // 0x82 and the bytes round a-z stay
      {"C:\\UP\\`az{@AZ[", "    `AZ{@AZ["},
      {"C:\\UP\\x", "           X"},  // names shorter than a word of eight
      {"C:\\UP\\a.z", "         A.Z"},
      {"C:\\UP\\ab.z", "        AB.Z"},
      {"C:\\UP\\abc.zi", "      ABC.ZI"},
      {"C:\\UP\\abcd.zi", "     ABCD.ZI"},
      {"", "            "},
      {"C:\\UPLOAD\\", "            "},
  };
  const Config config = UsualColours();
  for (const Case& c : cases) {
    UploadRecord record;
    MakeEntry(c.line, config, record);
    EXPECT_EQ(record.Entry, Cell(c.display)) << "line: " << c.line;
  }
}

TEST(MakeEntry, LongColourCodesNeverCutTheEntry) {
  Config config;
  config.Klor1 = std::string(70, '1');
  config.Klor3 = std::string(70, '3');
  UploadRecord record;
  MakeEntry("C:\\UP\\" + std::string(50, 'N'), config, record);
  // Fifty characters take four places: 63 columns.
  EXPECT_EQ(record.Entry, std::string(70, '1') + "[" + std::string(70, '3') + std::string(13, ' ') +
                              std::string(50, 'N') + std::string(70, '1') + "]");
  EXPECT_EQ(record.Entry.size(), 275u);
}

// Bytes a name could act with show as "_": the board's colour codes, ANSI
// sequences and control bytes. Everything else, CP437 included, stays.
TEST(MakeEntry, NamesActOnNothing) {
  struct Case {
    std::string name, display;
  } const cases[] = {
      {"\x1B[2J\x1B[31mRED.ZIP", std::string(13, ' ') + "_[2J_[31MRED.ZIP"},  // ESC sequences
      {std::string("A\0B.ZIP", 7), "     A_B.ZIP"},      // NUL
      {"TAB\tIT.ZIP", "  TAB_IT.ZIP"},
      {"BEL\x07.ZIP", "    BEL_.ZIP"},
      {"DEL\x7F.ZIP", "    DEL_.ZIP"},
      {"\x01\x1F\x20\x7E", "        __ ~"},
      {"@X4FRED.ZIP", " _X4FRED.ZIP"},
      {"@x1e.zip", "    _X1E.ZIP"},          // judged after the upper-casing
      {"@Xa1", "        _XA1"},
      {"NAME@X4", "     NAME@X4"},            // cut short by the name's end
      {"NAME@X1", "     NAME@X1"},            // Klor1 after it makes "@X1@": no code
      {"@@X1F.ZIP", "   @_X1F.ZIP"},          // the second "@" begins the code
      {"@X0@X0F", "     @X0_X0F"},
      {"@X0G.ZIP", "    @X0G.ZIP"},           // no hexadecimal digit
      {"@x1g", "        @X1G"},
      {"@ X1F", "       @ X1F"},
      {"A@X1F@X2E@X3D", std::string(16, ' ') + "A_X1F_X2E_X3D"},
      {"\x80\x82\xE1\xFF.ZIP", "    \x80\x82\xE1\xFF.ZIP"},  // CP437 letters stay
      {"\x9B" "2J.ZIP", "     \x9B" "2J.ZIP"},                   // 0x9B is a CP437 letter here
      {"LONGER\x1BNAME.ZIP", std::string(14, ' ') + "LONGER_NAME.ZIP"},
      {std::string(254, 'a') + "\x1B", std::string(31, 'A') + "~" + std::string(30, 'A') + "_"},  // wider than a row
  };
  const Config config = UsualColours();
  for (const Case& c : cases) {
    UploadRecord record;
    MakeEntryOfName(c.name, config, record);
    EXPECT_EQ(record.Entry, Cell(c.display)) << "name: " << testing::PrintToString(c.name);
    EXPECT_EQ(InCell(c.name), c.display) << "the tests' model, name: " << testing::PrintToString(c.name);
  }
}

// The name is stored a word of eight (or four, or one) at a time, the last
// word over the one before it: a byte to disarm shows at every place of
// every length, and only there.
TEST(MakeEntry, DisarmsAtEveryPlaceOfTheWords) {
  const Config config = UsualColours();
  for (size_t length = 1; length <= 26; ++length) {
    for (size_t at = 0; at < length; ++at) {
      for (const std::string_view bad : {std::string_view("\0", 1), std::string_view("\x1F"), std::string_view("\x7F"),
                                         std::string_view("@"), std::string_view("@x9f"), std::string_view("@XB")}) {
        std::string name(length, 'q');
        name.replace(at, std::min(bad.size(), length - at), bad.substr(0, length - at));
        UploadRecord record;
        MakeEntryOfName(name, config, record);
        ASSERT_EQ(record.Entry, Cell(InCell(name))) << "name: " << testing::PrintToString(name);
      }
    }
  }
}

// A name as the list stage writes it, cut from the read buffer with bytes
// after it that may be read (16 at a time where SSE2 is there), and with
// none: every byte value at every place of names of one place shows as the
// tests' model says, where it is no UTF-8 text.
TEST(PutShownName, EveryByteAtEveryPlaceAsTheModelShowsIt) {
  for (int byte = 0; byte < 256; ++byte) {
    for (size_t length = 1; length <= kNameWidth; ++length) {
      for (size_t at = 0; at < length; ++at) {
        std::string line(length, "azAZ`{@x"[(at + length) % 8]);
        line[at] = static_cast<char>(byte);
        const std::string model = InCell(line);
        line += "X1F\r\nC:\\UP\\NEXT";  // what follows in the buffer
        for (const size_t readable : {line.size(), length}) {
          char shown[64 + kShownNameSlack];
          const char* const end = PutShownName(shown, std::string_view(line).substr(0, length), readable);
          ASSERT_EQ(std::string(shown, static_cast<size_t>(end - shown)), model)
              << "byte " << byte << " at " << at << " of " << length << ", " << readable << " readable";
        }
      }
    }
  }
}

// However long the name, its beginning and its very end show: the end of a
// name longer than the 255 bytes kept of its start is kept as well.
TEST(MakeEntry, ALongNameShowsItsBeginningAndItsEnd) {
  const Config config = UsualColours();
  for (const size_t length : {size_t{64}, size_t{254}, size_t{255}, size_t{256}, size_t{300}, size_t{100'000}}) {
    UploadRecord record;
    MakeEntry("C:\\UP\\a" + std::string(length - 5, 'n') + ".zip", config, record);
    EXPECT_EQ(record.Entry, Cell("A" + std::string(30, 'N') + "~" + std::string(27, 'N') + ".ZIP")) << length;
  }
}

// The reading pass as the list stage drives it: read until the record marked
// last, counting the lines.
struct Pass {
  platform::DosError open_error = platform::kOk;
  uint64_t line_count = 0;
  std::vector<UploadRecord> records;
};

Pass ReadPass(const std::string& name) {
  const Config config = UsualColours();
  TestDisk disk;
  Pass pass;
  TextReader reader;
  pass.open_error = OpenReader(disk, name, reader);
  if (pass.open_error != platform::kOk) return pass;
  NameScratch scratch;
  UploadRecord record;
  while (ReadUpload(reader, config, scratch, record) && pass.records.size() < 100000) pass.records.push_back(record);
  pass.line_count = pass.records.size();
  return pass;
}

std::string Numbered(int count, const char* line_end) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "C:\\UP\\F" + std::to_string(i) + ".ZIP" + line_end;
  return text;
}

std::vector<std::string> NumberedNames(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) {
    const std::string name = "F" + std::to_string(i) + ".ZIP";
    names.push_back(std::string(12 - name.size(), ' ') + name);
  }
  return names;
}

TEST(ReadingPass, OneRecordPerLineWithAName) {
  struct Case {
    const char* what;
    std::string files;
    std::vector<std::string> names;
  } const cases[] = {
      {"CR LF lines", "C:\\UP\\A.ZIP\r\nC:\\UP\\B.ZIP\r\n", {"       A.ZIP", "       B.ZIP"}},
      {"no line end on the last", "C:\\UP\\A.ZIP\r\nC:\\UP\\B.ZIP", {"       A.ZIP", "       B.ZIP"}},
      {"LF alone", "C:\\UP\\A.ZIP\nC:\\UP\\B.ZIP\nC:\\UP\\C.ZIP\n",
       {"       A.ZIP", "       B.ZIP", "       C.ZIP"}},
      {"CR alone", "C:\\UP\\A.ZIP\rC:\\UP\\B.ZIP\r", {"       A.ZIP", "       B.ZIP"}},
      {"LF CR is two line ends", "C:\\UP\\A.ZIP\n\rC:\\UP\\B.ZIP", {"       A.ZIP", "       B.ZIP"}},
      {"empty line before the end", "C:\\UP\\A.ZIP\r\n\r\n", {"       A.ZIP"}},
      {"lines without a name inside", "\r\nC:\\UP\\A.ZIP\r\n \t\r\nC:\r\nC:\\UP\\\r\n", {"       A.ZIP"}},
      {"empty file", "", {}},
      {"only line ends", "\r\n\r\n\n\r", {}},
      {"Ctrl-Z first", "\x1A" "C:\\UP\\A.ZIP\r\n", {}},
      {"Ctrl-Z ends the file", "C:\\UP\\A.ZIP\r\n\x1A" "C:\\UP\\B.ZIP\r\n", {"       A.ZIP"}},
      {"Ctrl-Z inside a line", "C:\\UP\\A.ZIP\x1A" "C:\\UP\\B.ZIP\r\n", {"       A.ZIP"}},
      {"a name beyond 255 keeps its first 255", "C:\\" + std::string(300, 'a') + "\r\nC:\\UP\\B.ZIP\r\n",
       {std::string(255, 'A'), "       B.ZIP"}},
      {"a name after the line's first 255", "C:\\" + std::string(300, 'a') + "\\N.ZIP\r\nC:\\UP\\B.ZIP\r\n",
       {"       N.ZIP", "       B.ZIP"}},
      {"255 blanks before the name's first visible byte", "C:\\UP\\" + std::string(255, ' ') + "A\r\nC:\\UP\\B.ZIP\r\n",
       {"       B.ZIP"}},
      // The first line of a block is read before the block is, the others
      // are cut from it: each case has a line in front.
      {"a separator in the first 16 bytes and one in the last few",
       "A\r\nC:\\" + std::string(13, 'd') + "\\N.ZIP\r\n", {"           A", "       N.ZIP"}},
      {"a separator in each 16 bytes", "A\r\nC:\\" + std::string(13, 'd') + "\\" + std::string(15, 'e') + "\\N.ZIP\r\n",
       {"           A", "       N.ZIP"}},
      {"a drive and 16 bytes with no separator", "A\r\nC:" + std::string(16, 'a') + "\r\nC:B\r\n",
       {"           A", std::string(16, 'A'), "           B"}},
      {"a CR LF where 16 bytes end", "C:\\UP\\" + std::string(8, 'a') + "\r\nC:\\UP\\" + std::string(7, 'b') + "\r\n\r\n",
       {"    AAAAAAAA", "     BBBBBBB"}},
      {"255 lines", Numbered(255, "\r\n"), NumberedNames(255)},
      {"256 lines", Numbered(256, "\r\n"), NumberedNames(256)},
      {"300 lines", Numbered(300, "\r\n"), NumberedNames(300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "FILES.3", c.files);
    const Pass pass = ReadPass(dir / "FILES.3");
    EXPECT_EQ(pass.open_error, platform::kOk);
    EXPECT_EQ(pass.line_count, c.names.size());
    ASSERT_EQ(pass.records.size(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(pass.records[i].Entry, Cell(c.names[i].size() > 12 ? InCell(c.names[i]) : c.names[i])) << "record " << i + 1;
  }
}

// Lines in the middle of a read block, whole in the window or not: every
// kind of line end, name and separator, each between ordinary lines, read
// as any other line.
TEST(ReadingPass, LinesInsideABlockEachKind) {
  struct Case {
    std::string line;
    std::vector<std::string> names;  // bare names, as in FILES
  } const cases[] = {
      {"C:\\UP\\A.ZIP\r\n", {"A.ZIP"}},
      {"C:/UP/B.ZIP\n", {"B.ZIP"}},
      {"C:\\UP\\C.ZIP\r", {"C.ZIP"}},
      {"C:\\UP\\D.ZIP\n\r", {"D.ZIP"}},
      {"C:\\UP\\ \r\n", {}},
      {"C:\\UP\\\r\n", {}},
      {"\r\n", {}},
      {"C:\\UP\\E.ZI \r\n", {"E.ZI "}},
      {"C:\\UP\\ \t\x01\r\n", {}},
      {"C:\\UP\\F\tG\r\n", {"F\tG"}},
      {"C:\\UP\\@x1f\r\n", {"@x1f"}},
      {"C:\\UP\\" + std::string(24, 'h') + "\r\n", {std::string(24, 'h')}},
      {"C:\\UP\\" + std::string(25, 'i') + "\r\n", {std::string(25, 'i')}},
      {"C:\\UP\\" + std::string(26, 'k') + "\r\n", {std::string(26, 'k')}},
      {"C:\\" + std::string(40, 'p') + "\\Q.ZIP\r\n", {"Q.ZIP"}},
      {"GAME.ZIP\r\n", {"GAME.ZIP"}},
      {"C:GAME.ZIP\r\n", {"GAME.ZIP"}},
      {"A\\B/C\\D/E.ZIP\r\n", {"E.ZIP"}},
      {"\\\\server\\share\\N.ZIP\r\n", {"N.ZIP"}},
      {"C:\\UP\\\xE1\x80.zip\r\n", {"\xE1\x80.zip"}},
      {"C:\\UP\\Z.ZIP\x1A" "C:\\UP\\AFTER.ZIP\r\n", {"Z.ZIP"}},  // the end of the file
  };
  std::string files;
  std::vector<std::string> names;
  auto ordinary = [&files, &names](int count) {
    for (int i = 0; i < count; ++i) {
      files += "C:\\PCB\\UPLOAD\\F" + std::to_string(names.size()) + ".ZIP\r\n";
      names.push_back("F" + std::to_string(names.size()) + ".ZIP");
    }
  };
  ordinary(3);
  for (const Case& c : cases) {
    files += c.line;
    names.insert(names.end(), c.names.begin(), c.names.end());
    ordinary(3);
  }
  TempDir dir;
  WriteFile(dir / "FILES.3", files);
  const Pass pass = ReadPass(dir / "FILES.3");
  // Nothing after the Ctrl-Z counts.
  const size_t last = names.size() - 3;
  ASSERT_EQ(pass.records.size(), last);
  for (size_t i = 0; i < last; ++i)
    EXPECT_EQ(pass.records[i].Entry, Cell(InCell(names[i]))) << "record " << i + 1 << ", " << names[i];
}

// The bare name is cut from the whole line, however many read blocks it
// crosses. `edge` is where the first read block ends.
TEST(ReadingPass, TheNameOfALineAcrossReadBlocks) {
  const size_t edge = kTextBufferSize;
  // A line of blanks (no upload) that ends `before` bytes ahead of the edge.
  auto filler = [](size_t before) { return std::string(kTextBufferSize - before - 1, ' ') + "\n"; };
  // 302 characters.
  const std::string deep = "/home/bbs/" + std::string(262, 'd') + "/incoming/2024/" + "deep-upload.tgz";
  struct Case {
    const char* what;
    std::string files;
    std::vector<std::string> names;  // bare names, as in FILES
  } const cases[] = {
      {"a deep path of 302 characters", deep + "\r\n", {"deep-upload.tgz"}},
      {"a deep path across the edge", filler(150) + deep + "\r\n", {"deep-upload.tgz"}},
      {"a line longer than a block, its name at the end",
       "C:\\" + std::string(edge + 100, 'd') + "\\LAST.ZIP\r\nC:\\UP\\B.ZIP\r\n", {"LAST.ZIP", "B.ZIP"}},
      {"a line of three blocks without a separator", std::string(3 * edge, 'a') + "\r\n", {std::string(255, 'a')}},
      {"a name across the edge", filler(4) + "C:\\UP\\NAME.ZIP\r\n", {"NAME.ZIP"}},
      {"a separator last in the block", filler(7) + "C:\\UP\\" + "N.ZIP\r\n", {"N.ZIP"}},
      {"a separator first in the next block", filler(6) + "C:\\UP\\" + "N.ZIP\r\n", {"N.ZIP"}},
      {"a name of 300 across the edge", filler(100) + "C:\\UP\\" + std::string(300, 'n') + "\r\n",
       {std::string(255, 'n')}},
      {"a name of 300 across the edge keeps its extension", filler(100) + "C:\\UP\\" + std::string(296, 'n') + ".arj\r\n",
       {std::string(296, 'n') + ".arj"}},
      {"a line of three blocks ends in its extension", std::string(3 * edge, 'a') + ".lzh\r\n",
       {std::string(3 * edge, 'a') + ".lzh"}},
      {"a drive across the edge", filler(1) + "C:GAME.ZIP\r\n", {"GAME.ZIP"}},
      {"a drive last in the block", filler(2) + "C:GAME.ZIP\r\n", {"GAME.ZIP"}},
      {"a drive and 300 characters across the edge", filler(1) + "c:" + std::string(300, 'n') + "\r\n",
       {std::string(255, 'n')}},
      {"a drive's look first in the next block is no drive", filler(2) + "UPC:GAME.ZIP\r\n", {"UPC:GAME.ZIP"}},
      {"a separator in the first block and none after", "C:\\" + std::string(edge + 5, 'e') + "\r\n",
       {std::string(255, 'e')}},
      {"blanks across the edge are no upload", filler(3) + "C:\\UP\\    \r\nC:\\UP\\B.ZIP", {"B.ZIP"}},
      {"a CR last in the block", std::string(edge - 1, 'c') + "\r\nC:\\UP\\B.ZIP", {std::string(255, 'c'), "B.ZIP"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "FILES.3", c.files);
    const Pass pass = ReadPass(dir / "FILES.3");
    ASSERT_EQ(pass.records.size(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(pass.records[i].Entry, Cell(InCell(c.names[i]))) << "record " << i + 1;
  }
}

// A line of 10 MB is read through the block buffer: what is kept of it never
// grows beyond the name's 255 characters and a drive.
TEST(ReadUploadName, ATenMegabyteLineIsNeverHeldWhole) {
  TempDir dir;
  for (const std::string& line : {"C:\\" + std::string(10'000'000, 'x') + "\\TENMEG.ZIP",
                                  "C:" + std::string(10'000'000, 'x') + "TENMEG.ZIP"}) {
    WriteFile(dir / "FILES.3", line + "\r\nC:\\UP\\B.ZIP\r\n");
    TestDisk disk;
    TextReader reader;
    ASSERT_EQ(OpenReader(disk, dir / "FILES.3", reader), platform::kOk);
    NameScratch scratch;
    UploadName name;
    ASSERT_TRUE(ReadUploadName(reader, scratch, name));
    EXPECT_EQ(std::string(name.bytes), line[2] == '\\' ? "TENMEG.ZIP" : std::string(255, 'x'));
    EXPECT_LE(scratch.head.capacity() + scratch.tail.capacity(), 4 * kNameCapacity);
    ASSERT_TRUE(ReadUploadName(reader, scratch, name));
    EXPECT_EQ(name.bytes, "B.ZIP");
    EXPECT_LE(scratch.head.capacity() + scratch.tail.capacity(), 4 * kNameCapacity);
  }
}

// FILES.<n> is opened once: where none stands, the empty day is written
// from the same look, and SIZE.<n> is not read.
TEST(ReadingPass, WithoutAFilesListTheEmptyDayIsWritten) {
  TempDir dir;
  TestDisk disk;
  ASSERT_EQ(EnterListDirectory(disk, dir.path), platform::kOk);  // its drive too, on Windows
  Config config = UsualColours();
  config.Path = dir.path;
  config.NoUploadsText = "NO UPLOADS TODAY";
  uint64_t entries = 7;
  EXPECT_FALSE(WriteListInPlace(disk, config, "3", entries).has_value());
  EXPECT_EQ(entries, 0u);
  const std::string list = ReadFile(dir / "UPLOADS.3");
  EXPECT_NE(list.find("NO UPLOADS TODAY"), std::string::npos) << list.size() << " bytes: " << list;
}

}  // namespace
