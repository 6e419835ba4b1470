// Binary garbage in the board's files: a crashed door, a disk error or a
// wrong file copied in place. The run must end by itself, say nothing on
// stdout, leave the inputs alone, and any list it writes must be whole.
#include <cstdint>
#include <random>

#include "fault_support.h"

namespace {

struct GarbageCase {
  uint32_t seed;
  size_t bytes;            // size of each garbage file
  uint32_t ctrlz_per_64k;  // how often a Ctrl-Z ends a file early
};

// Bytes from a fixed generator (mt19937 is the same everywhere), rich in the
// bytes that the readers treat specially: NUL, CR, LF, Ctrl-Z, 0xFF, the
// path and number characters.
std::string GarbageBytes(std::mt19937& rng, size_t size, uint32_t ctrlz_per_64k) {
  static constexpr char kSpecial[] = {'\0', '\r', '\n', '\r', '\xFF', '\\', ':', '@', ' ', '\t',
                                      '$',  '-',  '+',  '0',  '7',    '9',  'X', '.', 'C', '\x80'};
  std::string text;
  text.reserve(size);
  while (text.size() < size) {
    const uint32_t r = rng();
    if ((r & 0xFFFF) < ctrlz_per_64k) {
      text += '\x1A';
    } else if (((r >> 16) & 3) == 0) {
      text += kSpecial[(r >> 18) % sizeof kSpecial];
    } else {
      const char c = static_cast<char>((r >> 24) & 0xFF);
      text += c == '\x1A' ? '\x1B' : c;  // Ctrl-Z only at the chosen rate
    }
  }
  return text;
}

// A setting of 1 to 100 garbage bytes that holds no line end or Ctrl-Z, so it
// stays one present value (cut at 70 when longer).
std::string GarbageValue(std::mt19937& rng) {
  std::string value = GarbageBytes(rng, 1 + rng() % 100, 0);
  for (char& c : value)
    if (c == '\r' || c == '\n') c = '\x01';
  return value;
}

// A list file that callers may be shown: non-empty, every line ended by
// CR LF (no CR or LF elsewhere), no Ctrl-Z.
testing::AssertionResult WholeListFile(const std::string& list) {
  if (list.size() < 2 || list.compare(list.size() - 2, 2, "\r\n") != 0)
    return testing::AssertionFailure() << "the list does not end with CR LF";
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == '\x1A') return testing::AssertionFailure() << "Ctrl-Z at byte " << i;
    if (list[i] == '\r' && (i + 1 == list.size() || list[i + 1] != '\n'))
      return testing::AssertionFailure() << "a CR without LF at byte " << i;
    if (list[i] == '\n' && (i == 0 || list[i - 1] != '\r'))
      return testing::AssertionFailure() << "an LF without CR at byte " << i;
  }
  return testing::AssertionSuccess();
}

void PrintTo(const GarbageCase& c, std::ostream* os) {
  *os << "seed " << c.seed << ", " << c.bytes << " bytes, Ctrl-Z " << c.ctrlz_per_64k << "/64K";
}

class GarbageInput : public testing::TestWithParam<GarbageCase> {};

// Garbage in every input, the configuration included: the run ends by itself
// with 0, 1 or 2 and never writes outside the list directory it was given.
TEST_P(GarbageInput, InEveryInputEndsCleanly) {
  std::mt19937 rng(GetParam().seed);
  Board board;
  const size_t size = GetParam().bytes;
  const uint32_t rate = GetParam().ctrlz_per_64k;
  WriteFile(board.config, GarbageBytes(rng, size, rate));
  WriteFile(board.pcb + "/PCBOARD.DAT", GarbageBytes(rng, size, rate));
  WriteFile(board.List("FILES.3"), GarbageBytes(rng, size, rate));
  WriteFile(board.List("SIZE.3"), GarbageBytes(rng, size, rate));
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

  ProcessOptions options;
  options.cwd = board.root.path;  // a garbage relative Path stays in the board
  const ProcessResult r = RunUploadsBinary({board.config, "3"}, options);

  RecordProperty("exit_code", r.exit_code);
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.signal, 0);
  EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 1 || r.exit_code == 2) << r.exit_code;
  EXPECT_TRUE(EndedWith(r, r.exit_code, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(inputs));
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "SIZE.3"}));
  EXPECT_EQ(DirectoryNames(board.root.path), (std::vector<std::string>{"board.cnf", "lists", "pcb"}));
}

// A sound configuration over garbage PCBOARD.DAT, FILES.0 and SIZE.0:
// conference 0 passes whenever the garbage highest conference is 0 or more,
// and then the list of garbage names is a whole file.
TEST_P(GarbageInput, InBoardAndWorkFilesGivesWholeList) {
  std::mt19937 rng(GetParam().seed);
  Board board;
  const size_t size = GetParam().bytes;
  const uint32_t rate = GetParam().ctrlz_per_64k;
  WriteFile(board.pcb + "/PCBOARD.DAT", GarbageBytes(rng, size, rate));
  WriteFile(board.List("FILES.0"), GarbageBytes(rng, size, rate));
  WriteFile(board.List("SIZE.0"), GarbageBytes(rng, size, rate));
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "0"));

  const ProcessResult r = RunUploadsBinary({board.config, "0"});

  RecordProperty("exit_code", r.exit_code);
  ASSERT_FALSE(r.timed_out);
  ASSERT_EQ(r.signal, 0);
  EXPECT_TRUE(r.exit_code == 0 || r.exit_code == 2) << r.exit_code;
  EXPECT_TRUE(EndedWith(r, r.exit_code, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(inputs));
  std::vector<std::string> names = {"FILES.0", "SIZE.0"};
  if (r.exit_code == 0) {
    names.push_back("UPLOADS.0");
    EXPECT_TRUE(WholeListFile(ReadFile(board.List("UPLOADS.0"))));
  }
  EXPECT_EQ(DirectoryNames(board.lists), names);
}

// Garbage colour codes, board name and no-uploads text (present values, so
// the run goes through) over garbage FILES.3 and SIZE.3: the list is whole
// and its title holds the board name exactly as configured, cut at 70.
TEST_P(GarbageInput, InSettingValuesGivesWholeList) {
  std::mt19937 rng(GetParam().seed);
  Board board;
  for (size_t i = 1; i <= 7; ++i) board.values[i] = GarbageValue(rng);
  board.WriteConfig();
  WriteFile(board.List("FILES.3"), GarbageBytes(rng, GetParam().bytes, GetParam().ctrlz_per_64k));
  WriteFile(board.List("SIZE.3"), GarbageBytes(rng, GetParam().bytes, GetParam().ctrlz_per_64k));
  const Snapshot inputs = TakeSnapshot(InputFiles(board, "3"));

  const ProcessResult r = RunUploadsBinary({board.config, "3"});

  EXPECT_TRUE(EndedWith(r, 0, Stdout::kEmpty));
  EXPECT_TRUE(Unchanged(inputs));
  EXPECT_EQ(DirectoryNames(board.lists), (std::vector<std::string>{"FILES.3", "SIZE.3", "UPLOADS.3"}));
  const std::string list = ReadFile(board.List("UPLOADS.3"));
  EXPECT_TRUE(WholeListFile(list));
  auto value = [&](size_t i) { return board.values[i].substr(0, 70); };
  ListLook look;
  look.k1 = value(1);
  look.k2 = value(2);
  look.bbs_name = value(6);
  const std::string title = ExpectedTitle(look) + "\r\n";
  EXPECT_EQ(list.substr(0, title.size()), title);
}

INSTANTIATE_TEST_SUITE_P(Fault, GarbageInput,
                         testing::Values(GarbageCase{1, 4096, 0}, GarbageCase{2, 65536, 4}, GarbageCase{3, 300, 400},
                                         GarbageCase{7, 20000, 0}, GarbageCase{42, 100000, 1},
                                         GarbageCase{1995, 1000, 3000}, GarbageCase{31337, 200000, 0}),
                         [](const testing::TestParamInfo<GarbageCase>& info) {
                           return "Seed" + std::to_string(info.param.seed);
                         });

}  // namespace
