#include "injection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "checks.h"
#include "expected_list.h"
#include "platform/temporary.h"
#include "run/run.h"
#include "test_support.h"

namespace {

std::string Leaf(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return text;
}

// True for the name of a lock file of the replacement rule.
bool IsLockFile(std::string_view leaf) {
  return platform::temporary::Read(leaf, {}).kind == platform::temporary::Kind::kLock;
}

// The conference number of an old list the sweep erases ("UPLOADS." and a
// number of 0 to the highest, as the sweep forms it), or -1.
long SweptNumber(std::string_view leaf, long high) {
  // Upper-casing makes the match independent of case. The name must hold one to ten digits after
  // the eight characters of "UPLOADS.".
  const std::string name = Upper(std::string(leaf));
  if (name.rfind("UPLOADS.", 0) != 0 || name.size() == 8 || name.size() > 18) return -1;
  // "UPLOADS.0" counts, but "UPLOADS.07" does not, as a number formed by the sweep has no leading
  // zero. With a highest conference of 12, "UPLOADS.13" gives -1 too.
  const std::string digits = name.substr(8);
  if (digits.find_first_not_of("0123456789") != std::string::npos || (digits.size() > 1 && digits[0] == '0'))
    return -1;
  const long number = std::stol(digits);
  return number <= high ? number : -1;
}

// How a board is laid out and what its clean run writes.
struct Layout {
  const char* name;
  // Called for every run, on a new Site, so it must write all that the board needs and keep
  // nothing between calls.
  std::function<void(Site&)> make;
  ListLook look;
  std::optional<std::vector<std::string>> names;  // the cells of the list; none: the empty day
  std::string total;                              // the total as the list shows it
  bool read_only_list = false;                    // UPLOADS.3 is read-only: the clean run ends with 5
};

void UsualSite(Site& s) {
  s.args = {s.board.config, s.conference};
  s.start = s.board.root.path;
  s.path = s.board.lists;
}

// Returns the text of a FILES file and appends the matching cells to `names`. Upload 7 gives the
// line C:\PCB\UPLOAD\F007.ZIP and the cell "F007.ZIP" behind four blanks, so the input and the
// expected list cannot drift apart.
std::string Uploads(int count, std::vector<std::string>& names) {
  std::string files;
  for (int i = 1; i <= count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.ZIP", i);
    files += std::string("C:\\PCB\\UPLOAD\\") + name + "\r\n";
    names.push_back(InCell(name));
  }
  return files;
}

std::vector<Layout> Layouts(const std::string& example_dir) {
  std::vector<Layout> layouts;
  if (!example_dir.empty()) {
    // The example board, copied, its paths relative to where the run starts.
    Layout l{"the example board", nullptr, {}, std::vector<std::string>{}, "3.909.810"};
    l.look.bbs_name = "The Harbour Light BBS";
    for (const char* name : {"TETRIX21.ZIP", "ANSIVIEW.ARJ", "QMODEM45.ZIP", "DOOMWAD3.ZIP", "BWAVE210.ZIP",
                             "MAPS.LZH", "PKZ204G.EXE", "GIFVU11.ZIP", "TSR-UTIL.ZIP", "NEWS1222.TXT", "README.1ST",
                             "SNDCARD.ZIP"})
      l.names->push_back(InCell(name));
    l.make = [example_dir](Site& s) {
      std::filesystem::remove(s.board.config);
      std::filesystem::copy(example_dir, s.board.root.path,
                            std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
      s.args = {"UPLOADS.CNF", "3"};
      s.start = s.board.root.path;
      s.path = "lists";
      s.board.config = s.board.root / "UPLOADS.CNF";
    };
    layouts.push_back(l);
  }
  {
    Layout l{"a board of 300 uploads", nullptr, {}, std::vector<std::string>{}, "45.150.000"};
    const std::string files = Uploads(300, *l.names);
    l.make = [files](Site& s) {
      UsualSite(s);
      std::string sizes;
      for (int i = 1; i <= 300; ++i) sizes += std::to_string(i * 1000) + "\r\n";
      WriteFile(s.board.List("FILES.3"), files);
      WriteFile(s.board.List("SIZE.3"), sizes);
      WriteFile(s.board.List("UPLOADS.3"), "yesterday's list\r\n");
    };
    layouts.push_back(l);
  }
  {
    Layout l{"the empty day", nullptr, {}, std::nullopt, ""};
    l.make = [](Site& s) {
      UsualSite(s);
      WriteFile(s.board.List("UPLOADS.3"), "yesterday's list\r\n");
    };
    layouts.push_back(l);
  }
  {
    // Five uploads: the last row is completed.
    Layout l{"a sweep of 20 old lists", nullptr, {}, std::vector<std::string>{}, "1.500"};
    const std::string files = Uploads(5, *l.names);
    l.make = [files](Site& s) {
      UsualSite(s);
      s.high = 20;
      s.board.WriteBoardFile("20");
      for (int n = 0; n < 20; ++n) WriteFile(s.board.List("UPLOADS." + std::to_string(n)), "old list\r\n");
      WriteFile(s.board.List("FILES.3"), files);
      WriteFile(s.board.List("SIZE.3"), "100\r\n200\r\n300\r\n400\r\n500\r\n");
    };
    layouts.push_back(l);
  }
  {
    // The list directory named back through a directory beside it, which
    // is looked at before its ".." is taken.
    Layout l{"a list directory named through another", nullptr, {}, std::vector<std::string>{}, "0"};
    const std::string files = Uploads(2, *l.names);
    l.make = [files](Site& s) {
      UsualSite(s);
      std::filesystem::create_directory(s.board.root / "sub");
      s.path = "sub\\..\\lists";
      s.board.values[0] = s.path;
      s.board.WriteConfig();
      WriteFile(s.board.List("FILES.3"), files);
    };
    layouts.push_back(l);
  }
  {
    Layout l{"a read-only list of the conference", nullptr, {}, std::vector<std::string>{}, "0"};
    const std::string files = Uploads(2, *l.names);
    l.read_only_list = true;
    l.make = [files](Site& s) {
      UsualSite(s);
      WriteFile(s.board.List("FILES.3"), files);
      WriteFile(s.board.List("UPLOADS.3"), "yesterday's list\r\n");
      MakeReadOnly(s.board.List("UPLOADS.3"));
    };
    layouts.push_back(l);
  }
  return layouts;
}

// `entries`: the list directory's entries before the run.
Step StepOf(const Call& call, const Site& site, const std::map<std::string, std::string>& entries,
            std::string_view place_call) {
  std::string path = call.path;
  std::replace(path.begin(), path.end(), '\\', '/');
  std::string configured = site.path;
  std::replace(configured.begin(), configured.end(), '\\', '/');
  const std::string leaf = Leaf(path);
  if (path.empty()) return Step::kOther;
  if (leaf == Leaf(site.args[0])) return Step::kConfig;
  if (path == configured) return Step::kListDirectory;
  if (leaf == "PCBOARD.DAT") return Step::kBoardFile;
  if (leaf == "FILES." + site.conference) return Step::kFiles;
  if (leaf == "SIZE." + site.conference) return Step::kSizes;
  if (IsLockFile(leaf)) return Step::kLock;
  const std::string list = "UPLOADS." + site.conference;
  if (leaf == list) return call.name == place_call ? Step::kTemporary : Step::kTheList;
  if (Upper(leaf).rfind("UPLOADS.", 0) == 0) return Step::kOldList;
  // A directory on the way to the list directory as configured.
  if (configured.rfind(path + "/", 0) == 0) return Step::kListDirectory;
  // Any other new name in the list directory is where the list is written first.
  if (path.find('/') == std::string::npos && path != "." && !entries.count(path)) return Step::kTemporary;
  return Step::kOther;
}

// What one run did.
struct RunRecord {
  Ending end;
  std::map<std::string, std::string> before, after;  // the list directory
  std::vector<Call> calls;                             // every call made through the table
  std::vector<Step> steps;                             // the step of each call
  bool inputs_unchanged = false;
  std::string inputs_report;
  bool all_closed = true;  // as many descriptors or handles open after as before
  std::string left_open;  // what the run opened through the table and never closed
  long high = 0;           // the board's highest conference
  std::string list_name;   // UPLOADS.<n>
};

// Lays the board out and runs it, failing call `fail_at` (from 1; 0: none) with `error`.
RunRecord RunBoard(const InjectionPlatform& platform, const Layout& layout, size_t fail_at, int error) {
  // A new Site for each run keeps the leavings of one failure out of the next case.
  Site site;
  layout.make(site);
  // Taken after the layout is written and before the run, so that any change found later is the
  // run's doing.
  const Snapshot input_states = TakeSnapshot(InputFiles(site.board, site.conference));
  RunRecord run;
  run.before = TreeSnapshot(site.board.lists);
  {
    // The guard ends with this block, which puts the old current directory back before the board's
    // temporary directory is removed along with `site`.
    const CwdGuard cwd(site.start);
    Console console;
    Watched watched = platform.watch(site, fail_at, error, [&] { run.end = RunUploads(site.args, console); });
    run.calls = std::move(watched.calls);
    run.left_open = std::move(watched.left_open);
    run.all_closed = watched.all_closed;
  }
  run.after = TreeSnapshot(site.board.lists);
  run.high = site.high;
  run.list_name = "UPLOADS." + site.conference;
  // The steps are worked out from the entries before the run, since afterwards a new file could no
  // longer be told from an old one.
  for (const Call& call : run.calls) run.steps.push_back(StepOf(call, site, run.before, platform.place_call));
  const testing::AssertionResult unchanged = Unchanged(input_states);
  run.inputs_unchanged = static_cast<bool>(unchanged);
  run.inputs_report = unchanged.message();
  return run;
}

const char* EndName(End end) {
  switch (end) {
    case End::kClean: return "as the clean run";
    case End::kStopped: return "a run-time error";
    case End::kSettings: return "ended by the settings";
    case End::kFilesAbsent: return "FILES counted absent";
    case End::kSizesEmpty: return "SIZE counted empty";
    case End::kOldListKept: return "an old list kept";
    case End::kUnflushed: return "101 with the list in place";
    case End::kOutOfMemory: return "203, memory ran out";
  }
  return "?";
}

// What the rules allow when a call of this step fails, where the platform
// has no rule of its own.
std::set<End> AllowedByStep(Step step) {
  switch (step) {
    case Step::kConfig: return {End::kClean, End::kStopped, End::kSettings};  // missing, or a failed read
    case Step::kListDirectory: return {End::kClean, End::kSettings};         // cannot be entered: 1
    case Step::kBoardFile: return {End::kClean, End::kSettings};             // unreadable counts as empty
    case Step::kFiles: return {End::kClean, End::kStopped, End::kFilesAbsent};
    case Step::kSizes: return {End::kClean, End::kStopped, End::kSizesEmpty};  // unreadable: 5; absent: 0
    case Step::kOldList: return {End::kClean, End::kStopped, End::kOldListKept};
    case Step::kTheList: return {End::kClean, End::kStopped};
    case Step::kTemporary: return {End::kStopped};  // a list not wholly written never takes its name
    // Taking the lock fails the run; letting it go cannot, and a lock file
    // whose erase failed is nobody's lock: the next run takes it away.
    case Step::kLock: return {End::kClean, End::kStopped};
    case Step::kOther: return {End::kClean, End::kStopped};
  }
  return {};
}

bool IsDosError(int code) {
  for (int e : {2, 3, 4, 5, 100, 101})
    if (code == e) return true;
  return false;
}

// The expectations of one board, from its clean run and the layout rules.
struct Expected {
  Ending clean_end;
  std::map<std::string, std::string> clean_after;
  std::string list_name;  // the list directory's entry of UPLOADS.<n>
  std::string list_mode;   // the state of a list the run writes, up to its bytes
  // The bytes of the list when FILES counts as absent or SIZE as empty. They stay unset for the
  // empty day and the read-only list, and Matches then never reports those endings.
  std::optional<std::string> files_absent, sizes_empty;
  long high = 0;
};

// The ways this run matches.
std::set<End> Matches(const RunRecord& run, const Expected& x) {
  std::set<End> ends;
  const Ending& e = run.end;
  if (e.exit_code == x.clean_end.exit_code && e.runtime_error == x.clean_end.runtime_error &&
      e.location == x.clean_end.location && run.after == x.clean_after)
    ends.insert(End::kClean);
  if (!e.runtime_error && (e.exit_code == 1 || e.exit_code == 2) && run.after == run.before)
    ends.insert(End::kSettings);
  bool only_swept = true;
  for (const auto& [name, state] : run.after) {
    const auto it = run.before.find(name);
    only_swept = only_swept && it != run.before.end() && it->second == state;
  }
  for (const auto& [name, state] : run.before)
    if (!run.after.count(name)) only_swept = only_swept && SweptNumber(name, x.high) >= 0;
  if (e.runtime_error && IsDosError(e.exit_code) && only_swept) ends.insert(End::kStopped);
  if (e.runtime_error && e.exit_code == kHeapOverflow && e.location == site::kHeap &&
      (only_swept || run.after == x.clean_after))
    ends.insert(End::kOutOfMemory);
  if (e.runtime_error && e.exit_code == 101 && run.after == x.clean_after) ends.insert(End::kUnflushed);
  if (!e.runtime_error && e.exit_code == 0) {
    auto with_list = [&](const std::string& bytes) {
      std::map<std::string, std::string> tree = x.clean_after;
      tree[x.list_name] = x.list_mode + bytes;
      return tree;
    };
    if (x.files_absent && run.after == with_list(*x.files_absent)) ends.insert(End::kFilesAbsent);
    if (x.sizes_empty && run.after == with_list(*x.sizes_empty)) ends.insert(End::kSizesEmpty);
    if (run.after.size() == x.clean_after.size() + 1) {
      for (const auto& [name, state] : run.after) {
        if (x.clean_after.count(name) || name == x.list_name) continue;
        std::map<std::string, std::string> tree = x.clean_after;
        tree[name] = state;
        const auto old = run.before.find(name);
        if (old != run.before.end() && old->second == state && tree == run.after) ends.insert(End::kOldListKept);
      }
    }
  }
  return ends;
}

std::string Describe(const RunRecord& run) {
  std::string text = "ended with " + std::to_string(run.end.exit_code) +
                     (run.end.runtime_error ? " (" + RuntimeErrorLine(run.end) + ")" : "") + "; the list directory:";
  // PrintToString escapes the line ends and box characters, and the cut at 60 keeps a long list
  // from flooding the message.
  for (const auto& [name, state] : run.after) text += "\n  " + name + ": " + testing::PrintToString(state.substr(0, 60));
  return text;
}

}  // namespace

InjectionCount CheckEveryFailure(const InjectionPlatform& platform) {
  size_t boards = 0, points = 0, cases = 0, failures = 0;
  size_t allocations_failed = 0, ended_by_203 = 0;  // the kNoMemory cases, and those that ended with 203
  for (const Layout& layout : Layouts(platform.example_dir)) {
    SCOPED_TRACE(layout.name);
    ++boards;
    size_t failed_temp_close = 0, failed_rename = 0;
    // The clean run: the list as the layout gives it, or the read-only list kept.
    const RunRecord clean = RunBoard(platform, layout, 0, 0);
    EXPECT_TRUE(clean.inputs_unchanged) << clean.inputs_report;
    EXPECT_TRUE(clean.all_closed);
    EXPECT_EQ(clean.left_open, "");
    if (!clean.inputs_unchanged || !clean.all_closed || !clean.left_open.empty()) continue;
    Expected x;
    x.clean_end = clean.end;
    x.clean_after = clean.after;
    x.high = clean.high;
    x.list_name = clean.list_name;
    const std::string list = layout.names ? ExpectedList(layout.look, *layout.names, layout.total)
                                          : ExpectedEmptyDay(layout.look);
    if (layout.read_only_list) {
      EXPECT_TRUE(clean.end.runtime_error);
      EXPECT_EQ(clean.end.exit_code, 5);
      EXPECT_EQ(clean.after.at(x.list_name), platform.read_only_state + "yesterday's list\r\n");
    } else {
      EXPECT_FALSE(clean.end.runtime_error);
      EXPECT_EQ(clean.end.exit_code, 0);
      const std::string& state = clean.after.at(x.list_name);
      x.list_mode = state.substr(0, state.find(": ") + 2);
      EXPECT_EQ(state, x.list_mode + list);
      if (layout.names) {
        x.files_absent = ExpectedEmptyDay(layout.look);
        x.sizes_empty = ExpectedList(layout.look, *layout.names, "0");
      }
    }

    for (size_t k = 1; k <= clean.calls.size(); ++k) {
      const Call& call = clean.calls[k - 1];
      const std::vector<int> errors = platform.errors_of(call.name);
      if (!errors.empty()) ++points;
      const Step step = clean.steps[k - 1];
      for (const int error : errors) {
        ++cases;
        RunRecord run = RunBoard(platform, layout, k, error);
        // A lock file whose release failed holds no lock once the run is over.
        if (step == Step::kLock)
          std::erase_if(run.after, [&](const auto& entry) { return IsLockFile(entry.first) && !run.before.count(entry.first); });
        const std::string what = "call " + std::to_string(k) + " of " + std::to_string(clean.calls.size()) + ", " +
                                 std::string(call.name) + "(" + call.path + ") " +
                                 (error == kNoMemory ? std::string("and then an allocation")
                                                     : "failed with " + platform.error_name(error));
        bool same_calls = run.calls.size() >= k;
        for (size_t i = 0; same_calls && i < k; ++i) same_calls = run.calls[i].name == clean.calls[i].name;
        const std::set<End> matches = Matches(run, x);
        const std::set<End> allowed = error == kNoMemory ? std::set{End::kClean, End::kOutOfMemory}
                                                         : platform.allowed(step, call.name, error).value_or(AllowedByStep(step));
        bool ok = false;
        for (End end : matches) ok = ok || allowed.count(end) > 0;
        bool no_temporary = true;  // no name but the list's that was not there before
        for (const auto& [name, state] : run.after)
          no_temporary = no_temporary && (run.before.count(name) || name == x.list_name);

        const bool good = same_calls && ok && no_temporary && run.inputs_unchanged && run.all_closed &&
                          run.left_open.empty();
        if (!good && ++failures <= 20) {
          std::string allowed_names;
          for (End end : allowed) allowed_names += std::string(" [") + EndName(end) + "]";
          EXPECT_TRUE(same_calls) << what << ": the run before the failed call differs from the clean run";
          EXPECT_TRUE(ok) << what << ": " << Describe(run) << "\nallowed:" << allowed_names;
          EXPECT_TRUE(no_temporary) << what << ": a new file other than the list is left";
          EXPECT_TRUE(run.inputs_unchanged) << what << ": " << run.inputs_report;
          EXPECT_TRUE(run.all_closed) << what << ": a descriptor or handle is left open";
          EXPECT_EQ(run.left_open, "") << what << ": left open";
        }
        // The finished list's temporary failing to close, or to take its name.
        // Yesterday's list, where there was one, stays: nothing is erased before the new list is whole.
        const auto old_list = run.before.find(x.list_name);
        const auto list_after = run.after.find(x.list_name);
        const bool old_or_none = old_list == run.before.end() ? list_after == run.after.end()
                                                              : list_after != run.after.end() && list_after->second == old_list->second;
        const bool stopped_without_list = run.end.runtime_error && matches.count(End::kStopped) && old_or_none &&
                                          no_temporary;
        if (call.name == platform.close_call && step == Step::kTemporary && error == platform.close_error &&
            stopped_without_list)
          ++failed_temp_close;
        if (call.name == platform.place_call && step == Step::kTemporary && stopped_without_list) ++failed_rename;
        if (error == kNoMemory) {
          ++allocations_failed;
          if (matches.count(End::kOutOfMemory)) ++ended_by_203;
        }
      }
    }
    if (!layout.read_only_list) {
      EXPECT_GE(failed_temp_close, 1u) << "no case failed the close of the finished list's temporary";
      EXPECT_GE(failed_rename, 1u) << "no case failed the rename of the finished list";
    }
  }
  EXPECT_EQ(failures, 0u) << "cases that broke the rules (the first 20 are shown)";
  if (allocations_failed > 0) {
    EXPECT_GT(ended_by_203, 0u) << "no failed allocation reached the run";
  }
  std::printf("injection: %zu boards, %zu failure points, %zu cases\n", boards, points, cases);
  return InjectionCount{boards, points, cases};
}

