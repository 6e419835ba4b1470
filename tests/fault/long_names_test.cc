// Today's names in the list: long names and UTF-8 names among DOS ones.
// The real binary on a board on disk; whatever the names, no line of the
// list is wider than 79 columns, every row of the box has its frame in the
// columns of a DOS board's, and every name shows, shortened in the middle
// where a row is too narrow for it.
#include <cstddef>
#include <string>
#include <vector>

#include "fault_support.h"

namespace {

// The lines of a list, without their CR LF.
std::vector<std::string> Lines(const std::string& list) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < list.size();) {
    const size_t end = list.find("\r\n", at);
    lines.push_back(list.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// No line wider than 79 columns; the box's rows between its rules start
// with "│" in column 1 and end with it in column 71.
testing::AssertionResult FrameWhole(const std::string& list) {
  const std::vector<std::string> lines = Lines(list);
  bool in_box = false;
  for (size_t n = 0; n < lines.size(); ++n) {
    const std::string visible = Visible(lines[n]);
    if (visible.size() > 79) return testing::AssertionFailure() << "line " << n + 1 << " is " << visible.size() << " wide";
    if (visible.rfind("\xDA", 0) == 0) {
      in_box = true;
      continue;
    }
    if (visible.rfind("\xC0", 0) == 0) return testing::AssertionSuccess();
    if (in_box && (visible.size() != 71 || visible.front() != '\xB3' || visible.back() != '\xB3'))
      return testing::AssertionFailure() << "row at line " << n + 1 << ": " << visible;
  }
  return testing::AssertionFailure() << "no box";
}

// A name of `length` characters that ends in its extension.
std::string NameOf(size_t length) {
  std::string name;
  for (size_t i = 0; name.size() + 4 < length; ++i) name += static_cast<char>('a' + i % 26);
  return name + ".zip";
}

// What shows of a name of letters and ".zip": upper case, its first 31 and
// last 31 around a "~" when wider than a row.
std::string ShownOf(const std::string& name) {
  std::string upper = name;
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return upper.size() <= 63 ? upper : upper.substr(0, 31) + "~" + upper.substr(upper.size() - 31);
}

// Every length around the places' widths, in every place of a row and as
// the last name of the list, among DOS names; the total and the count are
// the uploads', one each.
TEST(LongNames, EveryWidthInEveryPlaceOfARow) {
  const size_t lengths[] = {12, 13, 16, 17, 28, 29, 30, 44, 45, 46, 47, 60, 61, 63, 64, 200, 300};
  for (const size_t length : lengths) {
    for (size_t before = 0; before < 4; ++before) {
      for (const bool last : {false, true}) {
        SCOPED_TRACE(testing::Message() << length << " characters after " << before << " DOS names"
                                        << (last ? ", last" : ", DOS names after it"));
        Board board;
        std::vector<std::string> files;
        std::string sizes;
        for (size_t i = 0; i < before; ++i) files.push_back("C:\\UP\\DOS" + std::to_string(i) + ".ZIP");
        const std::string name = NameOf(length);
        files.push_back("/srv/bbs/files/" + name);
        if (!last)
          for (const char* dos : {"C:\\UP\\AFTER1.ZIP", "C:\\UP\\AFTER2.ZIP"}) files.push_back(dos);
        for (size_t i = 0; i < files.size(); ++i) sizes += std::to_string(1000 * (i + 1)) + "\r\n";
        WriteFile(board.List("FILES.3"), Board::Lines(files));
        WriteFile(board.List("SIZE.3"), sizes);

        const ProcessResult r = RunUploadsBinary({board.config, "3"});
        ASSERT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
        const std::string list = ReadFile(board.List("UPLOADS.3"));
        EXPECT_TRUE(FrameWhole(list));
        EXPECT_NE(list.find(ShownOf(name)), std::string::npos) << ShownOf(name);
        for (size_t i = 0; i < before; ++i) EXPECT_NE(list.find("DOS" + std::to_string(i) + ".ZIP"), std::string::npos);
        if (!last) {
          EXPECT_NE(list.find("AFTER2.ZIP"), std::string::npos);
        }
        const size_t n = files.size();
        const std::string total = std::to_string(n * (n + 1) / 2) + ".000";
        EXPECT_NE(list.find("[@X0F" + std::string(10 - total.size(), ' ') + total + "@X01]"), std::string::npos);
      }
    }
  }
}

// UTF-8 names of every kind among DOS names, a name that only looks like
// UTF-8 and a CP437 name with bytes above 0x7F, spelled out byte for byte.
TEST(LongNames, Utf8NamesAmongDosNames) {
  Board board;
  const std::vector<std::string> files = {
      "C:\\UP\\GAME.ZIP",
      "/srv/bbs/files/m\xC3\xBCsic.mod",                  // ü of Latin-1
      "/srv/bbs/files/\xC5\x81\xC3\xB3" "d\xC5\xBA.jpg",  // Łódź: Latin Extended-A
      "/srv/bbs/files/stra\xC3\x9F" "e.tar.gz",          // ß stays
      "/srv/bbs/files/\xE6\x97\xA5\xE6\x9C\xAC.txt",      // CJK
      "/srv/bbs/files/party\xF0\x9F\x8E\x89.zip",         // an emoji
      "/srv/bbs/files/e\xCC\x81" "cole.txt",              // a combining accent
      "C:\\UP\\CAF\xE9.TXT",                              // no UTF-8: CP437's Θ
      "C:\\UP\\\x81" "BER.ZIP",                           // CP437's ü
      "C:\\UP\\LAST.ZIP",
  };
  WriteFile(board.List("FILES.3"), Board::Lines(files));
  WriteFile(board.List("SIZE.3"), "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n");
  const ProcessResult r = RunUploadsBinary({board.config, "3"});
  ASSERT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  const std::string list = ReadFile(board.List("UPLOADS.3"));
  const std::vector<std::string> cells = {
      "    GAME.ZIP", "   M\x9ASIC.MOD", "    LODZ.JPG", std::string(16, ' ') + "STRA\xE1" "E.TAR.GZ", "      __.TXT",
      "  PARTY_.ZIP",
      "   ECOLE.TXT", "    CAF\xE9.TXT", "    \x81" "BER.ZIP", "    LAST.ZIP",
  };
  EXPECT_EQ(list, ExpectedList(ListLook{}, cells, "        55"));
  EXPECT_TRUE(FrameWhole(list));
}

}  // namespace
