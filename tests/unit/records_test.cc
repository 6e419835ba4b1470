// Upload records: the bare name of each FILES line, its list cell, and the
// reading pass that turns a real FILES file into records with the last marked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stages.h"
#include "list/records.h"
#include "list/layout.h"
#include "platform/platform.h"
#include "settings/config.h"
#include "test_support.h"
#include "util/textio.h"

namespace {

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
      {"C:\\UP\\ABCDEFGHI.ZIP", "ABCDEFGHI.ZIP"},          // 13: kept whole, wider cell
      {"C:\\UP\\averyverylongname.arj", "AVERYVERYLONGNAME.ARJ"},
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
  EXPECT_EQ(record.Entry,
            std::string(70, '1') + "[" + std::string(70, '3') + std::string(50, 'N') + std::string(70, '1') + "]");
  EXPECT_EQ(record.Entry.size(), 262u);
}

// The reading pass as the list stage drives it: read until the record marked
// last, counting the lines.
struct Pass {
  int open_error = -1;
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
  std::string scratch;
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
      {"line beyond 255 cut by the reader", "C:\\" + std::string(300, 'a') + "\r\nC:\\UP\\B.ZIP\r\n",
       {std::string(252, 'A'), "       B.ZIP"}},
      {"a line of 255 whose name lies beyond the cut", "C:\\" + std::string(300, 'a') + "\\N.ZIP\r\nC:\\UP\\B.ZIP\r\n",
       {std::string(252, 'A'), "       B.ZIP"}},
      {"255 lines", Numbered(255, "\r\n"), NumberedNames(255)},
      {"256 lines", Numbered(256, "\r\n"), NumberedNames(256)},
      {"300 lines", Numbered(300, "\r\n"), NumberedNames(300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    WriteFile(dir / "FILES.3", c.files);
    const Pass pass = ReadPass(dir / "FILES.3");
    EXPECT_EQ(pass.open_error, 0);
    EXPECT_EQ(pass.line_count, c.names.size());
    ASSERT_EQ(pass.records.size(), c.names.size());
    for (size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(pass.records[i].Entry, Cell(c.names[i])) << "record " << i + 1;
  }
}

TEST(ReadingPass, AFilesListThatCannotBeOpenedEndsTheRunWithItsNumber) {
  TempDir dir;
  TestDisk disk;
  ASSERT_EQ(platform::ChangeDir(disk, dir.path), platform::kOk);
  Config config = UsualColours();
  config.Path = dir.path;
  uint64_t entries = 0;
  const Outcome end = WriteListInPlace(disk, config, "3", entries);
  ASSERT_TRUE(end.has_value());
  EXPECT_TRUE(end->runtime_error);
  EXPECT_EQ(end->exit_code, platform::kFileNotFound);
  EXPECT_FALSE(PathExists(dir / "UPLOADS.3"));
}

}  // namespace
