// Runs killed outright (SIGKILL, a power cut) at every system call of a whole
// run in turn: the conference always has yesterday's list or the whole new
// one, no other list is half there, and the next run finishes the job,
// taking away what the killed one left: a sealed list, its lock file.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "board.h"
#include "calls.h"
#include "checks.h"
#include "run/run.h"
#include "test_support.h"

namespace {

std::string Uploads(int count) {
  std::string files;
  for (int i = 1; i <= count; ++i) files += "C:\\UP\\F" + std::to_string(i) + ".ZIP\r\n";
  return files;
}

struct KillCase {
  const char* name;
  std::string files;                 // FILES.3; none: the empty day
  std::vector<std::string> options;  // before the two arguments
  std::vector<std::string> outputs;  // the other files the options name, in the list directory
};

// The options of a run that writes every other file, at a fixed time.
const std::vector<std::string> kEveryOutput = {"--combined", "ALL.TXT", "--max", "100", "--json", "NIGHT.JSN",
                                               "--atom", "FEED.XML", "--at", "2026-12-30T00:05:00+01:00"};

void LayOut(const Board& b, const KillCase& c) {
  if (!c.files.empty()) WriteFile(b.List("FILES.3"), c.files);
  WriteFile(b.List("SIZE.3"), "1000\r\n2000\r\n");
  WriteFile(b.List("UPLOADS.3"), "yesterday's list\r\n");
  WriteFile(b.List("uploads.3"), "yesterday's list, another spelling\r\n");
  WriteFile(b.List("UPLOADS.1"), "yesterday's list of conference 1\r\n");
  for (const std::string& output : c.outputs) WriteFile(b.List(output), "yesterday's " + output + "\r\n");
}

std::vector<std::string> Words(const Board& b, const KillCase& c) {
  std::vector<std::string> words = c.options;
  words.insert(words.end(), {b.config, "3"});
  return words;
}

// The calls a whole run makes through the table, and the files it writes.
size_t CallsOfARun(const KillCase& c, std::map<std::string, std::string>& written) {
  Board b;
  LayOut(b, c);
  size_t calls = 0;
  Console console;
  {
    const Interposer count([&](const Call&) {
      ++calls;
      return 0;
    });
    EXPECT_EQ(RunUploads(Words(b, c), console).exit_code, 0);
  }
  written["UPLOADS.3"] = ReadFile(b.List("UPLOADS.3"));
  for (const std::string& output : c.outputs) written[output] = ReadFile(b.List(output));
  return calls;
}

// Runs the board in a child that kills itself at call `k`; true when it died so.
bool KilledAt(const Board& b, const KillCase& c, size_t k) {
  const pid_t child = fork();
  if (child == 0) {
    size_t calls = 0;
    Console console;
    const Interposer kill_at([&](const Call&) {
      if (++calls == k) raise(SIGKILL);
      return 0;
    });
    const Ending end = RunUploads(Words(b, c), console);
    _exit(end.exit_code == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(Killed, AtEveryCallTheListIsOldOrWholeAndTheNextRunFinishesTheJob) {
  const std::vector<KillCase> cases = {
      {"300 uploads", Uploads(300), {}, {}},
      {"the empty day", "", {}, {}},
      {"every other file", Uploads(40), kEveryOutput, {"ALL.TXT", "NIGHT.JSN", "FEED.XML"}},
  };
  // A sealed temporary of the run: of a list, or of a file an option names.
  const std::regex leftover(R"(\.(UPLOADS\.3|ALL\.TXT|NIGHT\.JSN|FEED\.XML)\.[0-9]+-[0-9a-f]{16}-[0-9a-f]{16}\.tmp)");
  const std::regex lock(R"(\.UPLOADS\.[0-9]+-[0-9a-f]{16}\.lock)");
  size_t points = 0;
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> written;
    const size_t calls = CallsOfARun(c, written);
    ASSERT_GT(calls, 10u);
    for (size_t k = 1; k <= calls; ++k) {
      SCOPED_TRACE("killed at call " + std::to_string(k) + " of " + std::to_string(calls));
      Board b;
      LayOut(b, c);
      const std::map<std::string, std::string> before = TreeSnapshot(b.lists);
      ASSERT_TRUE(KilledAt(b, c, k));
      ++points;
      for (const std::string& name : DirectoryNames(b.lists)) {
        const std::string bytes = ReadFile(b.List(name));
        std::smatch match;
        if (written.count(name)) {
          const std::string old = name == "UPLOADS.3" ? "yesterday's list\r\n" : "yesterday's " + name + "\r\n";
          EXPECT_TRUE(bytes == written.at(name) || bytes == old) << name << " neither old nor whole";
        } else if (std::regex_match(name, match, leftover)) {
          EXPECT_EQ(bytes, written.at(match[1])) << "a leftover that is not the whole new file: " << name;
        } else if (std::regex_match(name, lock)) {
          EXPECT_EQ(bytes, "") << "the killed run's lock file holds something: " << name;
        } else {
          ASSERT_TRUE(before.count(name)) << "an unknown file " << name;
          EXPECT_EQ(TreeSnapshot(b.lists).at(name), before.at(name)) << name << " changed";
        }
      }
      EXPECT_TRUE(PathExists(b.List("UPLOADS.3")) || PathExists(b.List("uploads.3")))
          << "the conference has no list at all";

      Console console;
      EXPECT_EQ(RunUploads(Words(b, c), console).exit_code, 0);
      std::vector<std::string> names = {"SIZE.3", "UPLOADS.3"};
      if (!c.files.empty()) names.insert(names.begin(), "FILES.3");
      names.insert(names.end(), c.outputs.begin(), c.outputs.end());
      std::sort(names.begin(), names.end());
      EXPECT_EQ(DirectoryNames(b.lists), names);
      EXPECT_EQ(ReadFile(b.List("UPLOADS.3")), written.at("UPLOADS.3"));
      for (const std::string& output : c.outputs) {
        if (output != "FEED.XML") {  // the feed of the next run holds the night the killed one may have added
          EXPECT_EQ(ReadFile(b.List(output)), written.at(output)) << output;
        }
      }
      if (HasFailure()) return;
    }
  }
  std::printf("killed: %zu points of a run\n", points);
}

}  // namespace
