// A board of two thousand conferences in one run under a scheduler's small
// limit of descriptors: every list is sealed before the sweep, so a run that
// held a descriptor for each list, or left a work file open, would run out
// long before the last conference; one that is ended must take every sealed
// list with it.
#include <signal.h>
#include <time.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "hostile_support.h"

namespace {

constexpr int kHighConference = 2000;
// What a scheduler may give a nightly event; the run needs a handful.
constexpr long kOpenFiles = 64;

// Conference k has FILES.<k> when k is not a multiple of three: k % 4 + 1
// uploads, and a SIZE.<k> of 1000 and k bytes.
bool HasFiles(int k) { return k % 3 != 0; }
int UploadsOf(int k) { return k % 4 + 1; }

void LayOut(const Board& board) {
  char line[40];
  for (int k = 0; k <= kHighConference; ++k) {
    const std::string n = std::to_string(k);
    WriteFile(board.List("UPLOADS." + n), "@X0BYesterday's list " + n + "\r\n");
    if (!HasFiles(k)) continue;
    std::string files;
    for (int i = 1; i <= UploadsOf(k); ++i) {
      std::snprintf(line, sizeof line, "C:\\UP\\K%04dN%d.ZIP\r\n", k, i);
      files += line;
    }
    WriteFile(board.List("FILES." + n), files);
    WriteFile(board.List("SIZE." + n), "1000\r\n" + n + "\r\n");
  }
}

std::string ExpectedListOf(int k) {
  if (!HasFiles(k)) return ExpectedEmptyDay();
  std::vector<std::string> names;
  char name[48];
  for (int i = 1; i <= UploadsOf(k); ++i) {
    std::snprintf(name, sizeof name, "K%04dN%d.ZIP", k, i);
    names.push_back(InCell(name));
  }
  // 1000 + k bytes, the thousands behind a dot, in ten columns.
  const int total = 1000 + k;
  char grouped[32], total_text[32];
  std::snprintf(grouped, sizeof grouped, "%d.%03d", total / 1000, total % 1000);
  std::snprintf(total_text, sizeof total_text, "%10s", grouped);
  return ExpectedList(ListLook{}, names, total_text);
}

struct ManyCase {
  const char* name;
  const char* argument;
  bool written(int k) const { return std::string(argument) == "ALL" ? HasFiles(k) : k < 2000; }
};

void PrintTo(const ManyCase& c, std::ostream* os) { *os << c.argument; }

class ManyConferences : public testing::TestWithParam<ManyCase> {};

TEST_P(ManyConferences, EveryListUnderASmallDescriptorLimit) {
  const ManyCase& c = GetParam();
  Board board(kHighConference);
  LayOut(board);

  ProcessOptions options;
  options.open_files_limit = kOpenFiles;
  options.use_wrapper = false;  // valgrind keeps descriptors of its own
  options.timeout_seconds = 600;
  const ProcessResult r = RunUploadsBinary({board.config, c.argument}, options);

  ASSERT_TRUE(EndedWith(r, 0, Stdout::kEmpty)) << r.err;
  std::set<std::string> want;
  for (int k = 0; k <= kHighConference; ++k) {
    const std::string n = std::to_string(k);
    if (HasFiles(k)) want.insert({"FILES." + n, "SIZE." + n});
    if (c.written(k)) want.insert("UPLOADS." + n);
  }
  const std::vector<std::string> names = DirectoryNames(board.lists);
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), want) << "lists missing, or old ones or temporaries left";
  int wrong = 0;
  for (int k = 0; k <= kHighConference; ++k) {
    if (!c.written(k)) continue;
    const bool right = ReadFile(board.List("UPLOADS." + std::to_string(k))) == ExpectedListOf(k);
    EXPECT_TRUE(right) << "UPLOADS." << k;
    if (!right && ++wrong == 5) break;
  }
}

INSTANTIATE_TEST_SUITE_P(Hostile, ManyConferences,
                         testing::Values(ManyCase{"Range", "0-1999"}, ManyCase{"All", "ALL"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The unfinished lists of the run standing in the directory now.
int Temporaries(const std::string& lists) {
  int count = 0;
  for (const std::string& name : DirectoryNames(lists))
    if (name.rfind(".UPLOADS.", 0) == 0) ++count;
  return count;
}

// Ended while it seals its lists, with far more of them sealed than the
// handler keeps in place: every one goes, and no old list has gone yet.
TEST(Hostile, ATerminationAmongManySealedListsLeavesTheBoardAsItWas) {
  Board board(kHighConference);
  LayOut(board);
  const auto before = TreeSnapshot(board.root.path);
  ProcessOptions options;
  options.open_files_limit = kOpenFiles;
  options.timeout_seconds = 600;

  RunningProcess run = StartUploadsBinary({board.config, "0-1999"}, options);
  const timespec pause{0, 200'000};
  bool sent = false;
  while (!sent && StillRunning(run)) {
    if (Temporaries(board.lists) >= 100) sent = kill(run.pid, SIGTERM) == 0;
    nanosleep(&pause, nullptr);
  }
  const ProcessResult r = FinishProcess(run);

  ASSERT_TRUE(sent) << "the run ended before a hundred lists were sealed";
  EXPECT_EQ(r.signal, SIGTERM);
  EXPECT_EQ(r.out, "");
  const auto after = TreeSnapshot(board.root.path);
  for (const auto& [name, state] : after)
    EXPECT_TRUE(before.count(name) && before.at(name) == state) << name << " is new or changed";
  for (const auto& [name, state] : before) EXPECT_TRUE(after.count(name)) << name << " is gone";
}

}  // namespace
