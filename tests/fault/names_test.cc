// Names other software left in FILES.<n>: colour codes, ANSI sequences,
// control bytes, paths far beyond 255 characters. The real binary on a board
// on disk; what counts is every byte of the UPLOADS.<n> it writes.
#include <cstddef>
#include <string>
#include <vector>

#include "fault_support.h"
#include "util/textio.h"

namespace {

// Every "@X" and two hexadecimal digits of the list, in order.
std::vector<std::string> ColourCodes(const std::string& list) {
  auto hex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
  std::vector<std::string> codes;
  for (size_t i = 0; i + 3 < list.size(); ++i)
    if (list[i] == '@' && list[i + 1] == 'X' && hex(list[i + 2]) && hex(list[i + 3]))
      codes.push_back(list.substr(i, 4));
  return codes;
}

// The list holds no control byte but its line ends, and no colour code but
// the board's five.
testing::AssertionResult ActsOnNothing(const std::string& list) {
  for (size_t i = 0; i < list.size(); ++i) {
    const auto c = static_cast<unsigned char>(list[i]);
    const bool line_end =
        (c == '\r' && i + 1 < list.size() && list[i + 1] == '\n') || (c == '\n' && i > 0 && list[i - 1] == '\r');
    if ((c < 0x20 && !line_end) || c == 0x7F)
      return testing::AssertionFailure() << "byte " << static_cast<int>(c) << " at " << i;
  }
  for (const std::string& code : ColourCodes(list))
    if (code != kKlor1 && code != kKlor2 && code != kKlor3 && code != kKlor4 && code != kKlor5)
      return testing::AssertionFailure() << "colour code " << code;
  return testing::AssertionSuccess();
}

TEST(Names, CodesAndControlBytesShowAsUnderscores) {
  Board board;
  const std::string deep = "/srv/bbs/" + std::string(263, 'd') + "/incoming/2024/" + "deep-upload.tgz";  // 302
  const std::vector<std::string> files = {
      "C:\\UP\\\x1B[2J\x1B[5mblink.zip",
      "C:\\UP\\@X4Fred.zip",
      "C:\\UP\\@x1e\x07.zip",
      "C:\\UP\\tab\there",
      std::string("C:\\UP\\nul\0.zip", 14),
      "C:\\UP\\del\x7F",
      "C:\\UP\\caf\x82\xE1.zip",
      "C:\\UP\\NAME@X4",
      "C:\\UP\\@@X1F",
      deep,
      "C:\\UP\\" + std::string(300, 'n'),
  };
  // As the cells show them, spelled out: a name of 13 to 29 characters
  // takes two places, one wider than a row of 63 is shortened around a "~".
  const std::vector<std::string> cells = {
      std::string(12, ' ') + "_[2J_[5MBLINK.ZIP", " _X4FRED.ZIP", "   _X1E_.ZIP",    "    TAB_HERE",
      "    NUL_.ZIP",      "        DEL_",      "   CAF\x82\xE1.ZIP", "     NAME@X4", "       @_X1F",
      std::string(14, ' ') + "DEEP-UPLOAD.TGZ", std::string(31, 'N') + "~" + std::string(31, 'N'),
  };
  ASSERT_EQ(deep.size(), 302u);
  WriteFile(board.List("FILES.3"), Board::Lines(files));
  WriteFile(board.List("SIZE.3"), "1000\r\n2000\r\n");
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

  const ProcessResult r = RunUploadsBinary({board.config, "3"});

  EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(inputs));
  const std::string list = ReadFile(board.List("UPLOADS.3"));
  EXPECT_EQ(list, ExpectedList(ListLook{}, cells, "3.000"));
  EXPECT_NE(list.find("@X0B[@X0F            _[2J_[5MBLINK.ZIP@X0B]"), std::string::npos);
  EXPECT_NE(list.find("@X0B[@X0F _X4FRED.ZIP@X0B]"), std::string::npos);
  EXPECT_TRUE(ActsOnNothing(list));
}

// A line of 10 MB with its name at the end, then a drive whose ":" stands
// first in a read block.
TEST(Names, TheNameOfAHugeLineAndADriveAcrossABlock) {
  Board board;
  std::string files = "C:\\" + std::string(10'000'000, 'x') + "\\TENMEG.ZIP\r\n";
  // Blanks (no upload) up to one byte before an edge.
  size_t filler = (2 * kTextBufferSize - 1 - files.size() % kTextBufferSize) % kTextBufferSize;
  if (filler == 0) filler = kTextBufferSize;
  files += std::string(filler - 1, ' ') + "\n";
  ASSERT_EQ(files.size() % kTextBufferSize, kTextBufferSize - 1);
  files += "c:game.zip\r\n";
  WriteFile(board.List("FILES.3"), files);

  const ProcessResult r = RunUploadsBinary({board.config, "3"});

  EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_EQ(ReadFile(board.List("UPLOADS.3")), ExpectedList(ListLook{}, {"  TENMEG.ZIP", "    GAME.ZIP"}, "0"));
}

}  // namespace
