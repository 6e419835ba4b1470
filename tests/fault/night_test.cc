// The night for every reader: the combined list, the cap of a flooded day,
// the JSON document and the Atom feed, written by the real binary on a board
// on disk and read back by real parsers (python3's json, feedparser).
#include <cstdint>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fault_support.h"

namespace {

// "3.909.810" as a number.
uint64_t Grouped(const std::string& digits) {
  uint64_t value = 0;
  for (const char c : digits)
    if (c != '.') value = value * 10 + static_cast<uint64_t>(c - '0');
  return value;
}

// The bytes of the total line at the end of a list or the combined file.
uint64_t TotalLineBytes(const std::string& list) {
  static const std::regex total(R"(Total Size .*\[ *([0-9.]+)\] Bytes Uploaded)");
  std::smatch m;
  const std::string visible = Visible(list);
  if (!std::regex_search(visible, m, total)) return UINT64_MAX;
  return Grouped(m[1]);
}

// Runs a program of Debian's python3 (whose modules the test packages
// install, python3-feedparser among them) over `args`; its standard output.
std::string Python(const std::string& program, const std::vector<std::string>& args) {
  ProcessOptions options;
  options.use_wrapper = false;
  std::vector<std::string> words = {"-c", program};
  words.insert(words.end(), args.begin(), args.end());
  const ProcessResult r = RunProcess("/usr/bin/python3", words, options);
  if (r.exit_code != 0) ADD_FAILURE() << "python3: " << r.err;
  return r.out;
}

// The document as lines: "conference N LIST COUNT TOTAL UPLOADS" per
// conference, then "night COUNT TOTAL"; a file that is no JSON fails.
constexpr const char* kJsonSummary = R"(
import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8', errors='strict'))
for c in d['conferences']:
    print('conference', c['number'], c['list'], c['count'], c['total'], len(c['uploads']))
print('night', d['count'], d['total'])
)";

// The feed as lines: "bozo B", then "entry ID UPDATED" newest first.
constexpr const char* kFeedSummary = R"(
import feedparser, sys
f = feedparser.parse(sys.argv[1])
print('bozo', int(f.bozo))
for e in f.entries:
    print('entry', e.id, e.updated)
)";

// The lines of a display file, without their CR LF.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

// "1.234" as the board groups digits.
std::string GroupedText(uint64_t value) {
  const std::string digits = std::to_string(value);
  std::string grouped;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += '.';
    grouped += digits[i];
  }
  return grouped;
}

// A conference's heading row of the combined file as a caller sees it.
std::string HeadingModel(int n, int count, uint64_t total) {
  std::string row = "\xB3 \xAF Conference ";
  row += std::to_string(n);
  row += " \xC4 ";
  row += GroupedText(static_cast<uint64_t>(count));
  row += count == 1 ? " file, " : " files, ";
  row += GroupedText(total);
  row += " bytes";
  row.resize(69, ' ');
  return row + " \xB3";
}

std::string Sizes(int count, int64_t each) {
  std::string sizes;
  for (int i = 0; i < count; ++i) sizes += std::to_string(each + i) + "\r\n";
  return sizes;
}

// The whole board in one run: twelve conferences, some with uploads, one
// with an empty FILES, some without any; every list capped, the combined
// file's total the sum of the lists', the JSON and the feed whole.
TEST(Night, AllConferencesWithEveryOutput) {
  Board board(12);
  const std::map<int, int> uploads = {{1, 3}, {2, 40}, {5, 5}, {6, 6}, {9, 1}, {12, 200}};
  for (const auto& [n, count] : uploads) {
    WriteFile(board.List("FILES." + std::to_string(n)), UploadLines(count));
    WriteFile(board.List("SIZE." + std::to_string(n)), Sizes(count, 1000 * n));
  }
  WriteFile(board.List("FILES.7"), "");
  const std::string json = board.root / "night.json", atom = board.root / "night.atom";
  const ProcessResult r = RunUploadsBinary({"--combined", "UPLOADS.ALL", "--max", "5", "--json", json, "--atom", atom,
                                            "--link", "https://bbs.example.org/", "--at", "2026-12-30T23:00:00+00:00",
                                            board.config, "ALL"});
  ASSERT_TRUE(EndedWith(r, 0, Stdout::kEmpty));

  uint64_t lists_total = 0, lists_count = 0;
  std::ostringstream want;
  // The combined file as the lists say it: their title and rules, and in the
  // box each conference's heading row, then its list's rows as they stand.
  std::vector<std::string> model;
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE(n);
    const std::string name = board.List("UPLOADS." + std::to_string(n));
    const auto it = uploads.find(n);
    if (it == uploads.end()) {
      // A conference without a FILES has no list; an empty one, the empty day's.
      EXPECT_EQ(PathExists(name), n == 7);
      if (n == 7) {
        EXPECT_NE(ReadFile(name).find("NO UPLOADS TODAY"), std::string::npos);
      }
      continue;
    }
    const std::string list = ReadFile(name);
    const int count = it->second;
    uint64_t total = 0;
    for (int i = 0; i < count; ++i) total += static_cast<uint64_t>(1000 * n + i);
    EXPECT_EQ(TotalLineBytes(list), total) << "the cap leaves the total whole";
    // At most five names, then one row for the others.
    EXPECT_EQ(list.find("F00006.ZIP"), std::string::npos);
    EXPECT_EQ(list.find(" more file") != std::string::npos, count > 5);
    if (count > 5) {
      const std::string more = count == 6 ? " more file " : " more files";
      EXPECT_NE(Visible(list).find("... and " + std::to_string(count - 5) + more), std::string::npos);
    }
    lists_total += total;
    lists_count += static_cast<uint64_t>(count);
    const std::vector<std::string> lines = Lines(list);
    ASSERT_GE(lines.size(), 7u);
    if (model.empty()) model.assign(lines.begin(), lines.begin() + 3);
    model.push_back(HeadingModel(n, count, total));
    model.insert(model.end(), lines.begin() + 3, lines.end() - 3);
    if (n == 12) model.insert(model.end(), lines.end() - 3, lines.end() - 1);
    want << "conference " << n << " UPLOADS." << n << " " << count << " " << total << " " << count << "\n";
  }
  want << "night " << lists_count << " " << lists_total << "\n";

  const std::string combined = ReadFile(board.List("UPLOADS.ALL"));
  std::vector<std::string> combined_lines = Lines(combined);
  ASSERT_EQ(combined_lines.size(), model.size() + 1);
  for (size_t i = 0; i < model.size(); ++i) {
    if (model[i].rfind("\xB3 \xAF Conference ", 0) == 0)
      EXPECT_EQ(Visible(combined_lines[i]), model[i]) << "line " << i + 1;
    else
      EXPECT_EQ(combined_lines[i], model[i]) << "line " << i + 1;
  }
  // The bytes right-aligned in ten columns, as in a list's total line.
  const std::string bytes = GroupedText(lists_total);
  std::string total_line = "Total Size \xAF [";
  total_line += std::string(bytes.size() < 10 ? 10 - bytes.size() : 0, ' ');
  total_line += bytes;
  total_line += "] Bytes Uploaded in ";
  total_line += std::to_string(lists_count);
  EXPECT_EQ(Visible(combined_lines.back()), total_line + " files");
  EXPECT_EQ(TotalLineBytes(combined), lists_total);
  EXPECT_NE(Visible(combined).find("Uploaded in " + std::to_string(lists_count) + " files"), std::string::npos);
  for (const auto& [n, count] : uploads)
    EXPECT_NE(Visible(combined).find("Conference " + std::to_string(n) + " "), std::string::npos) << n;
  EXPECT_EQ(Visible(combined).find("Conference 7 "), std::string::npos) << "no heading without uploads";
  EXPECT_EQ(combined.find("F00006.ZIP"), std::string::npos);

  EXPECT_EQ(Python(kJsonSummary, {json}), want.str());
  EXPECT_EQ(Python(kFeedSummary, {atom}), "bozo 0\nentry tag:test-board,2026-12-30:night 2026-12-30T23:00:00+00:00\n");
  // The feed names as many as the lists, and counts the rest as they do.
  const std::string feed = ReadFile(atom);
  EXPECT_EQ(feed.find("F00006.ZIP"), std::string::npos);
  for (const char* more : {"<p>... and 35 more files</p>", "<p>... and 1 more file</p>", "<p>... and 195 more files</p>"})
    EXPECT_NE(feed.find(more), std::string::npos) << more;
}

// One conference: the combined file is its list with its heading row and
// the count on the total line. Two of the largest sizes: the board's total
// beyond 2^63, exact in the combined file and a string in the JSON.
TEST(Night, OneConferenceAndABoardTotalBeyond2To63) {
  Board board(12);
  for (const char* n : {"1", "2"}) {
    WriteFile(board.List(std::string("FILES.") + n), UploadLines(1));
    WriteFile(board.List(std::string("SIZE.") + n), "9223372036854775807\r\n");
  }
  const std::string json = board.root / "night.json";
  ASSERT_TRUE(EndedWith(RunUploadsBinary({"--combined", "ONE.TXT", board.config, "1"}), 0, Stdout::kEmpty));
  std::vector<std::string> model = Lines(ReadFile(board.List("UPLOADS.1")));
  ASSERT_EQ(model.size(), 7u);
  const std::vector<std::string> one = Lines(ReadFile(board.List("ONE.TXT")));
  ASSERT_EQ(one.size(), 8u);
  EXPECT_EQ(Visible(one[3]), HeadingModel(1, 1, 9223372036854775807u));
  model.insert(model.begin() + 3, one[3]);
  model.back() += " in @X0F1 file";
  EXPECT_EQ(one, model);

  ASSERT_TRUE(EndedWith(RunUploadsBinary({"--combined", "ALL.TXT", "--json", json, board.config, "ALL"}), 0,
                        Stdout::kEmpty));
  EXPECT_NE(Visible(ReadFile(board.List("ALL.TXT"))).find("[18.446.744.073.709.551.614] Bytes Uploaded in 2 files"),
            std::string::npos);
  EXPECT_EQ(Python(R"(
import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8'))
print(repr(d['total']), repr(d['conferences'][0]['total']), repr(d['conferences'][0]['uploads'][0]['size']))
)",
                   {json}),
            "'18446744073709551614' '9223372036854775807' '9223372036854775807'\n");
}

// One run of the feed at `at`, the night's uploads in conference 3.
void RunNight(const Board& board, const std::string& atom, const std::string& at, std::vector<std::string> extra = {}) {
  std::vector<std::string> args = {"--atom", atom, "--at", at};
  args.insert(args.end(), extra.begin(), extra.end());
  args.insert(args.end(), {board.config, "3"});
  const ProcessResult r = RunUploadsBinary(args);
  ASSERT_TRUE(EndedWith(r, 0, Stdout::kEmpty)) << at;
}

// "2026-12-DD", a night of December.
std::string December(int day) { return std::string("2026-12-") + (day < 10 ? "0" : "") + std::to_string(day); }

// The feed's nights: a second run of a night replaces its entry, the next
// night adds one, the 31st drops the oldest; --atom-keep keeps fewer.
TEST(Night, TheFeedKeepsItsNights) {
  Board board(12);
  WriteFile(board.List("FILES.3"), UploadLines(2));
  WriteFile(board.List("SIZE.3"), Sizes(2, 100));
  const std::string atom = board.root / "uploads.atom";
  const auto entry = [](int day, const std::string& time) {
    return "entry tag:test-board," + December(day) + ":night " + December(day) + "T" + time + "\n";
  };

  RunNight(board, atom, "2026-12-01T03:00:00+01:00");
  RunNight(board, atom, "2026-12-01T04:30:00+01:00");
  EXPECT_EQ(Python(kFeedSummary, {atom}), "bozo 0\n" + entry(1, "04:30:00+01:00")) << "the same night replaced";
  RunNight(board, atom, "2026-12-02T03:00:00+01:00");
  EXPECT_EQ(Python(kFeedSummary, {atom}), "bozo 0\n" + entry(2, "03:00:00+01:00") + entry(1, "04:30:00+01:00"));

  for (int day = 3; day <= 31; ++day) RunNight(board, atom, December(day) + "T03:00:00+01:00");
  std::string thirty = "bozo 0\n";
  for (int day = 31; day >= 2; --day) thirty += entry(day, "03:00:00+01:00");
  EXPECT_EQ(Python(kFeedSummary, {atom}), thirty) << "the 31st night drops the first";

  RunNight(board, atom, "2027-01-01T03:00:00+01:00", {"--atom-keep", "3"});
  EXPECT_EQ(Python(kFeedSummary, {atom}), "bozo 0\nentry tag:test-board,2027-01-01:night "
                                          "2027-01-01T03:00:00+01:00\n" +
                                              entry(31, "03:00:00+01:00") + entry(30, "03:00:00+01:00"));
}

// Names that mean something to a reader or to the board: control bytes, a
// colour code, markup, a CDATA end, bytes that are no UTF-8. Each output
// parses, and none holds the name's bytes as they came.
TEST(Night, HostileNamesReachNoOutputUnescaped) {
  Board board(12);
  const std::vector<std::string> names = {
      "C:\\UP\\@X1FRED.ZIP", "/srv/files/a<b>&c.zip", "/srv/files/x]]>y.zip", "/srv/files/bell\x07\x1B[2J.zip",
      "/srv/files/caf\xE9\xFF.zip", "/srv/files/\"quote'.zip", "/srv/files/tab\tname.zip"};
  WriteFile(board.List("FILES.3"), Board::Lines(names));
  WriteFile(board.List("SIZE.3"), Sizes(static_cast<int>(names.size()), 10));
  const std::string json = board.root / "night.json", atom = board.root / "night.atom";
  const ProcessResult r = RunUploadsBinary({"--combined", "ALL.TXT", "--json", json, "--atom", atom, "--at",
                                            "2026-12-30T03:00:00Z", board.config, "3"});
  ASSERT_TRUE(EndedWith(r, 0, Stdout::kEmpty));

  const std::string json_text = ReadFile(json), atom_text = ReadFile(atom);
  for (const std::string* text : {&json_text, &atom_text}) {
    EXPECT_EQ(text->find("@X1F"), std::string::npos);
    EXPECT_EQ(text->find("a<b"), std::string::npos);
    EXPECT_EQ(text->find("]]>"), std::string::npos);
    EXPECT_EQ(text->find('\x07'), std::string::npos);
    EXPECT_EQ(text->find('\x1B'), std::string::npos);
  }
  // Parsed, the names are whole again: the colour code is text.
  EXPECT_EQ(Python(R"(
import json, sys
d = json.load(open(sys.argv[1], encoding='utf-8', errors='strict'))
print(' | '.join(u['file'] for u in d['conferences'][0]['uploads']))
)",
                   {json}),
            "@X1FRED.ZIP | a<b>&c.zip | x]]>y.zip | bell\u2022\u2190[2J.zip | caf\u0398\u00a0.zip | \"quote'.zip | "
            "tab\u25cbname.zip\n");
  EXPECT_EQ(Python(kFeedSummary, {atom}),
            "bozo 0\nentry tag:test-board,2026-12-30:night 2026-12-30T03:00:00+00:00\n");
  // The feed shows the names as the list does, "@" and controls disarmed, markup escaped.
  EXPECT_EQ(Python(R"(
import feedparser, sys
print(feedparser.parse(sys.argv[1]).entries[0].content[0].value)
)",
                   {atom}),
            "<h2>Conference 3: 7 uploads, 91 bytes</h2><ul><li>_X1FRED.ZIP, 10 bytes</li><li>A&lt;B&gt;&amp;C.ZIP, 11 "
            "bytes</li><li>X]]&gt;Y.ZIP, 12 bytes</li><li>BELL__[2J.ZIP, 13 bytes</li><li>CAF\u0398\u00a0.ZIP, 14 "
            "bytes</li><li>\"QUOTE'.ZIP, 15 bytes</li><li>TAB_NAME.ZIP, 16 bytes</li></ul>\n");
  // The combined file is the board's: its own codes stand, a name's is disarmed as in the lists.
  const std::string list = ReadFile(board.List("UPLOADS.3")), combined = ReadFile(board.List("ALL.TXT"));
  EXPECT_EQ(list.find("@X1FRED"), std::string::npos);
  EXPECT_EQ(combined.find("@X1FRED"), std::string::npos);
}

// A run that cannot write one of its files whole changes none of them: the
// lists, the combined file, the JSON and the feed stay as the run before left them.
TEST(Night, AFailedOutputLeavesEveryFileOld) {
  Board board(12);
  WriteFile(board.List("FILES.3"), UploadLines(3));
  WriteFile(board.List("SIZE.3"), Sizes(3, 10));
  const std::string json = board.root / "night.json", atom = board.root / "night.atom";
  const std::vector<std::string> args = {"--combined", "UPLOADS.ALL", "--max", "5",        "--json",
                                         json,         "--atom",      atom,    board.config, "3"};
  ASSERT_TRUE(EndedWith(RunUploadsBinary(args), 0, Stdout::kEmpty));
  const Snapshot before = TakeSnapshot({board.List("UPLOADS.3"), board.List("UPLOADS.ALL"), json, atom});

  // A flood of long names: the capped lists stay small, the JSON does not.
  std::vector<std::string> flood;
  for (int i = 0; i < 2000; ++i) flood.push_back("/srv/files/a-rather-long-name-of-an-upload-" + std::to_string(i) + ".zip");
  WriteFile(board.List("FILES.3"), Board::Lines(flood));
  ProcessOptions options;
  options.file_size_limit = 32 * 1024;
  const ProcessResult r = RunUploadsBinary(args, options);
  EXPECT_TRUE(EndedWith(r, 101, Stdout::kRuntimeError));
  EXPECT_TRUE(Unchanged(before));
  std::vector<std::string> names = DirectoryNames(board.lists);
  EXPECT_EQ(names, (std::vector<std::string>{"FILES.3", "SIZE.3", "UPLOADS.3", "UPLOADS.ALL"}));
  EXPECT_EQ(DirectoryNames(board.root.path), (std::vector<std::string>{"board.cnf", "lists", "night.atom", "night.json", "pcb"}));
}

}  // namespace
