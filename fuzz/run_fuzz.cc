// A whole run in-process on a board built from the input in the scratch
// directory: the configuration, FILES.<n>, SIZE.<n>, the board file and old
// lists come from the input, and so do the conference argument and which work
// files are missing, read-only, directories, FIFOs or links to a device.
//
// The input is split at "|#|" into seven parts:
//   0  five control bytes (which files are what, line ends, a file-size
//      limit that plays a full disk), then the conference argument
//   1  the configuration: in the usual form one value per line for Klor1 to
//      NoUploadsText (more lines go behind line 9); in the raw form the bytes
//      of the file from line 2 on
//   2  FILES.<n>          3  SIZE.<n>
//   4  line 108 of the board file (the highest conference); more lines go behind
//   5  lines 52 and 53 of the board file (port and speed), one per line
//   6  the tail of Path when it names a directory below the list directory
// Line 1 of the configuration names the list directory in most inputs, so
// runs get as far as the list.
//
// Every run: the exit code is 0, 1 or 2, or a run-time error with a DOS error
// number; no input file changes; no temporary file stays; after exit code 1
// or 2 nothing at all changed; error 101 only from a full disk; the process's
// current directory stays. After exit code 0 UPLOADS.<n> is there and ends
// with CR LF. When the configuration is in the usual form and names the list
// directory, the exit code, the old lists swept and every byte of UPLOADS.<n>
// are known beforehand and checked. Every input's board is removed when its
// run is checked.
#include "run/run.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support.h"
#include "util/ending.h"
#include "screen/screen.h"

namespace {

// The 80 bytes of a row of the screen model.
std::string RowText(const Screen& s, int row) {
  std::string text;
  for (int column = 1; column <= kScreenColumns; ++column) text += static_cast<char>(CellAt(s, column, row).ch);
  return text;
}

}  // namespace

namespace {

using Tree = std::map<std::string, fuzz::Entry>;

constexpr std::string_view kSeparator = "|#|";
constexpr std::string_view kCrLf = "\r\n";
// The board's system file, by the name the core looks for in the board directory.
constexpr std::string_view kBoardFile = "PCBOARD.DAT";

std::vector<std::string> SplitParts(std::string_view input) {
  std::vector<std::string> parts;
  while (parts.size() < 6) {
    const size_t at = input.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts.emplace_back(input.substr(0, at));
    input.remove_prefix(at + kSeparator.size());
  }
  parts.emplace_back(input);
  parts.resize(7);
  return parts;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find('\n', start);
    lines.push_back(fuzz::OneLine(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return lines;
}

std::string Cut(std::string_view text, size_t capacity) { return std::string(text.substr(0, capacity)); }

// A name as formed, or in lower case as a DOS emulator may leave it.
std::string Cased(std::string_view name, bool lower) {
  std::string text(name);
  if (lower)
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Backslashed(std::string text) {
  for (char& c : text)
    if (c == '/') c = '\\';
  return text;
}

// What a work file of the board is in this run.
enum class Kind { kFile, kMissing, kReadOnly, kDirectory, kFifo, kDeviceLink };

Kind WorkFileKind(unsigned bits) {
  switch (bits & 7) {
    case 3: return Kind::kMissing;
    case 4: return Kind::kReadOnly;
    case 5: return Kind::kDirectory;
    case 6: return Kind::kFifo;
    case 7: return Kind::kDeviceLink;
    default: return Kind::kFile;
  }
}

// Only a regular file that opens for reading is read.
bool Readable(Kind kind) { return kind == Kind::kFile || kind == Kind::kReadOnly; }

void Make(const std::string& path, Kind kind, std::string_view bytes) {
  switch (kind) {
    case Kind::kFile: fuzz::WriteBytes(path, bytes); break;
    case Kind::kReadOnly: fuzz::WriteBytes(path, bytes, 0444); break;
    case Kind::kDirectory: fuzz::MakeDir(path); break;
    case Kind::kFifo: FUZZ_CHECK(mkfifo(path.c_str(), 0644) == 0); break;
    case Kind::kDeviceLink: FUZZ_CHECK(symlink("/dev/null", path.c_str()) == 0); break;
    case Kind::kMissing: break;
  }
}

bool IsListName(std::string_view leaf) { return fuzz::Upper(leaf).rfind("UPLOADS.", 0) == 0; }

// The sweep's numbers: decimal digits with no zero in front.
std::optional<int64_t> SweptNumber(std::string_view leaf) {
  if (!IsListName(leaf)) return std::nullopt;
  const std::string_view digits = leaf.substr(8);
  if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return std::nullopt;
  int64_t number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + (c - '0');
  }
  return number;
}

std::string Leaf(const std::string& rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

// The list file put together here piece by piece, to hold against what the run wrote.
struct Layout {
  std::string k1, k2, k3, k4, k5, name;

  std::string Title() const {
    return k1 + "[" + k2 + "Brindlemoor V0.12 For " + name + k2 + " -=\xF0Marrowquist\xF0=- '95" + k1 + "]";
  }
  std::string Top(std::string_view l, std::string_view r) const {
    return k5 + std::string(l) + k2 + "\xC4" + k4 + Repeat("\xCD", 67) + k2 + "\xC4" + k5 + std::string(r);
  }
  std::string Credit(std::string_view l, std::string_view r) const {
    return k5 + std::string(l) + k2 + "\xC4" + k4 + Repeat("\xCD", 51) + k5 + "By Kelvorandis" + k4 + "\xCD\xCD" +
           k2 + "\xC4" + k5 + std::string(r);
  }
  static std::string Repeat(std::string_view glyph, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += glyph;
    return text;
  }

  std::string List(const std::vector<fuzz::ModelLine>& lines, fuzz::Wide total) const {
    std::string out = Title() + std::string(kCrLf) + std::string(kCrLf) + Top("\xDA", "\xBF") + std::string(kCrLf);
    const std::string row_start = k2 + "\xB3 " + k4 + "\xAF ";
    const std::string separator = k4 + " \xED ";
    const std::string row_end = k2 + " \xB3";
    for (size_t i = 0; i < lines.size(); ++i) {
      const int cell = static_cast<int>(i % 4) + 1;
      std::string entry = k1 + "[" + k3 + fuzz::ModelDisplayName(lines[i].text) + k1 + "]";
      if (i + 1 == lines.size() && cell < 4) {
        const int64_t e = static_cast<int64_t>(entry.size());
        const int64_t start = cell == 1 ? e : cell == 2 ? 2 * e - 9 : 3 * e - 18;
        if (start <= 76) entry += std::string(static_cast<size_t>(77 - start), ' ');
        entry += row_end;
      }
      out += (cell == 1 ? row_start : separator) + entry;
      if (cell == 4) out += row_end + std::string(kCrLf);
    }
    if (lines.size() % 4 != 0) out += kCrLf;
    out += Credit("\xC0", "\xD9") + std::string(kCrLf) + std::string(kCrLf);
    std::string size_text = fuzz::ModelThousands(total);
    if (size_text.size() < 10) size_text.insert(0, 10 - size_text.size(), ' ');
    out += k2 + "Total Size \xAF " + k4 + "[" + k3 + size_text + k4 + "]" + k2 + " Bytes Uploaded" + std::string(kCrLf);
    return out;
  }

  std::string EmptyDay(const std::string& text) const {
    const size_t visible = fuzz::ModelStripCodes(text).size();
    const size_t indent = visible < 70 ? (70 - visible) / 2 : 0;
    return Title() + std::string(kCrLf) + std::string(kCrLf) + Top("\xC4", "\xC4") + std::string(kCrLf) +
           std::string(indent, ' ') + text + std::string(kCrLf) + Credit("\xC4", "\xC4") + std::string(kCrLf);
  }
};

// Shows where the list differs from the layout, then stops.
void CheckSameBytes(const std::string& got, const std::string& want) {
  if (got == want) return;
  size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  auto show = [&](const char* what, const std::string& bytes) {
    std::fprintf(stderr, "%s (%zu bytes) from %zu:", what, bytes.size(), at);
    for (size_t i = at; i < bytes.size() && i < at + 48; ++i) std::fprintf(stderr, " %02X", bytes[i] & 0xFF);
    std::fprintf(stderr, "\n");
  };
  show("written", got);
  show("layout ", want);
  FUZZ_CHECK(got == want);
}

// Files written while it lives stop growing at `bytes`: writes beyond fail as
// on a full disk, without the signal. It holds for the whole process, so a
// report written to a log file in that time is cut short too (a pipe is not).
class FileSizeLimit {
 public:
  explicit FileSizeLimit(size_t bytes) {
    FUZZ_CHECK(getrlimit(RLIMIT_FSIZE, &old_) == 0);
    old_signal_ = signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    limit.rlim_cur = std::min<rlim_t>(bytes, old_.rlim_max);
    FUZZ_CHECK(setrlimit(RLIMIT_FSIZE, &limit) == 0);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, old_signal_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*old_signal_)(int) = nullptr;
};

// Empties the scratch directory before the input's board is built and again
// when its checks return, whichever way.
class BoardRemover {
 public:
  explicit BoardRemover(const std::string& root) : root_(root) { fuzz::EmptyDir(root_); }
  ~BoardRemover() { fuzz::EmptyDir(root_); }
  BoardRemover(const BoardRemover&) = delete;
  BoardRemover& operator=(const BoardRemover&) = delete;

 private:
  const std::string& root_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<std::string> parts = SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string& control = parts[0];
  auto flag = [&](size_t i) -> unsigned { return i < control.size() ? static_cast<unsigned char>(control[i]) : 0u; };
  const unsigned a = flag(0), b = flag(1), c = flag(2), d = flag(3), e = flag(4);
  const std::string argument = control.size() > 5 ? control.substr(5) : std::string();

  static const std::filesystem::path process_dir = std::filesystem::current_path();
  const std::string& root = fuzz::ScratchDir();
  const BoardRemover remover(root);
  const std::string lists = root + "/lists";
  fuzz::MakeDir(lists);

  // Line 1: the list directory in one spelling or another, a directory below
  // it, or nothing.
  const unsigned path_mode = a & 7;
  const bool usual_path = path_mode <= 5;
  std::string path = lists;
  if (path_mode == 4) path = Backslashed(lists);
  if (path_mode == 5) path = lists + "\\";
  if (path_mode == 6) {
    std::string tail = fuzz::OneLine(parts[6]);
    for (size_t i = 1; i < tail.size(); ++i)
      if (tail[i - 1] == '.' && tail[i] == '.') tail[i] = '_';  // never out of the scratch directory
    std::string below;
    for (char ch : tail)
      if (below.size() < 8 && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
        below += ch;
    if (!below.empty()) fuzz::MakeDir(lists + "/" + below);
    path = lists + "\\" + tail;
  }
  if (path_mode == 7) path.clear();
  const bool usual_config = (a & 8) == 0;
  const bool bad_arguments = (a & 0x80) != 0;

  // The configuration file.
  const std::string_view eol = (d & 3) == 1 ? "\n" : (d & 3) == 2 ? "\r" : "\r\n";
  std::string config_bytes = path + std::string(eol);
  std::vector<std::string> values;
  if (usual_config) {
    std::vector<std::string> lines = SplitLines(parts[1]);
    if (lines.size() < 7) lines.resize(7);
    for (size_t i = 0; i < 7; ++i) values.push_back(Cut(lines[i], fuzz::kValueWidth));
    for (size_t i = 0; i < 7; ++i) config_bytes += lines[i] + std::string(eol);
    config_bytes += "." + std::string(eol);  // the board file lies in the list directory
    for (size_t i = 7; i < lines.size(); ++i) config_bytes += lines[i] + std::string(eol);
    if (d & 4) config_bytes += "\x1A";
  } else {
    config_bytes += parts[1];
  }
  const std::string config_path = root + "/UPL.CNF";
  fuzz::WriteBytes(config_path, config_bytes);

  // The conference: a number in 32 bits, blanks in front; else refused.
  size_t blanks = 0;
  while (blanks < argument.size() && argument[blanks] == ' ') ++blanks;
  const std::optional<int64_t> number = fuzz::ModelNumber(argument.substr(blanks), INT32_MIN, INT32_MAX);
  const int32_t conference = static_cast<int32_t>(number.value_or(0));
  const std::string n = std::to_string(conference);

  // The work files of the list directory.
  const Kind files_kind = WorkFileKind(a >> 4), size_kind = WorkFileKind(b);
  const bool lower = (b & 0x40) != 0;
  Make(lists + "/" + Cased("FILES.", lower) + n, files_kind, parts[2]);
  Make(lists + "/" + Cased("SIZE.", lower) + n, size_kind, parts[3]);

  const std::vector<std::string> board_lines = SplitLines(parts[4]);
  const std::vector<std::string> port_lines = SplitLines(parts[5]);
  const std::string_view board_eol = (d & 8) ? "\n" : "\r\n";
  std::string board_bytes;
  for (int line = 1; line < 108; ++line) {
    if (line == 52) board_bytes += port_lines[0];
    if (line == 53 && port_lines.size() > 1) board_bytes += port_lines[1];
    board_bytes += board_eol;
  }
  board_bytes += board_lines[0] + std::string(board_eol);
  const size_t first_end = parts[4].find('\n');
  if (first_end != std::string::npos) board_bytes += parts[4].substr(first_end + 1);
  const unsigned board_bits = (b >> 3) & 7;
  const Kind board_kind = board_bits == 4   ? Kind::kReadOnly
                          : board_bits == 5 ? Kind::kMissing
                          : board_bits == 6 ? Kind::kDirectory
                          : board_bits == 7 ? Kind::kFifo
                                            : Kind::kFile;
  Make(lists + "/" + Cased(kBoardFile, (b & 0x80) != 0), board_kind, board_bytes);
  const int32_t high = Readable(board_kind) ? fuzz::ModelConvert(Cut(board_lines[0], fuzz::kValueWidth)) : 0;

  // Old lists; names differ in more than case, as on a DOS disk.
  std::map<std::string, std::string> taken;  // upper-case name -> name on disk
  std::map<std::string, Kind> old_lists;
  auto old_list = [&](const std::string& name, Kind kind) {
    if (!taken.emplace(fuzz::Upper(name), name).second) return;
    old_lists[name] = kind;
    Make(lists + "/" + name, kind, "old list " + name + "\r\n");
  };
  if (c & 1) {
    const unsigned bits = (c >> 1) & 7;
    old_list((bits == 3 ? "uploads." : "UPLOADS.") + n, bits == 3 ? Kind::kFile : WorkFileKind(bits));
  }
  if (c & 0x10) old_list("UPLOADS.0", Kind::kFile);
  if (c & 0x20) {
    old_list("UPLOADS." + std::to_string(high), Kind::kFile);
    old_list("uploads." + std::to_string(int64_t{high} + 1), Kind::kFile);
  }
  if (c & 0x40) {
    old_list("UPLOADS.03", Kind::kFile);
    old_list("UPLOADS.-1", Kind::kFile);
    old_list("UPLOADS.1", Kind::kReadOnly);
  }
  // What stands where this run's list goes.
  Kind list_kind = Kind::kMissing;
  if (const auto it = taken.find("UPLOADS." + n); it != taken.end()) list_kind = old_lists[it->second];

  std::vector<std::string> args = {(d & 0x80) ? Backslashed(config_path) : config_path, argument};
  if (bad_arguments) {
    if (c & 0x80) {
      args.pop_back();
    } else {
      args.push_back(argument);
    }
  }

  // A full disk: a limit on the size of any file written. It never goes below
  // the input's size, so that a crash file can still be written.
  const size_t file_limit = e == 0 ? SIZE_MAX : std::max<size_t>(size, e * 4);

  const Tree before = fuzz::Snapshot(root);
  const int free_fd = fuzz::LowestFreeDescriptor();
  Console console;
  Ending end;
  {
    std::optional<FileSizeLimit> limit;
    if (file_limit != SIZE_MAX) limit.emplace(file_limit);
    end = RunUploads(args, console);
  }
  FUZZ_CHECK(fuzz::LowestFreeDescriptor() == free_fd);
  FUZZ_CHECK(std::filesystem::current_path() == process_dir);
  const Tree after = fuzz::Snapshot(root);
  if (std::getenv("UPLOADS_FUZZ_VERBOSE") != nullptr) {
    std::fprintf(stderr, "conference %s, highest %d: %s %d\n", n.c_str(), high,
                 end.runtime_error ? "runtime error" : "exit code", end.exit_code);
    for (int row = 1; row <= kScreenRows; ++row) std::fprintf(stderr, "|%s|\n", RowText(console.screen, row).c_str());
  }

  // How the run ended.
  if (end.runtime_error) {
    FUZZ_CHECK(fuzz::IsDosError(end.exit_code));
    const std::string line = RuntimeErrorLine(end);
    FUZZ_CHECK(line.size() == 31 && line.rfind("Runtime error ", 0) == 0 && line.back() == '.');
  } else {
    FUZZ_CHECK(end.exit_code == 0 || end.exit_code == 1 || end.exit_code == 2);
  }
  const Screen& s = console.screen;
  FUZZ_CHECK(s.column >= 1 && s.column <= kScreenColumns && s.row >= 1 && s.row <= kScreenRows);

  // Nothing changes but the lists: inputs stay, no temporary file is left.
  for (const auto& [rel, entry] : before) {
    if (IsListName(Leaf(rel))) continue;
    const auto it = after.find(rel);
    FUZZ_CHECK(it != after.end());
    FUZZ_CHECK(it->second.kind == entry.kind && it->second.bytes == entry.bytes);
  }
  std::string written;  // the list this run wrote
  for (const auto& [rel, entry] : after) {
    const auto old = before.find(rel);
    if (old != before.end() && old->second.kind == entry.kind && old->second.bytes == entry.bytes) continue;
    // New or changed: only the conference's list, as a plain file.
    FUZZ_CHECK(fuzz::Upper(Leaf(rel)) == "UPLOADS." + n);
    FUZZ_CHECK(entry.kind == 'f');
    FUZZ_CHECK(written.empty());
    written = entry.bytes;
    FUZZ_CHECK(!written.empty());
  }
  if (!end.runtime_error && end.exit_code != 0) FUZZ_CHECK(after == before);
  if (end.runtime_error) FUZZ_CHECK(written.empty());  // a failed run leaves no list of its own
  if (!end.runtime_error && end.exit_code == 0) {
    FUZZ_CHECK(written.size() >= 2 && written.compare(written.size() - 2, 2, kCrLf) == 0);
    FUZZ_CHECK(written.find('\x1A') == std::string::npos);
    for (size_t i = 0; i < written.size(); ++i) {
      if (written[i] == '\r') FUZZ_CHECK(i + 1 < written.size() && written[i + 1] == '\n');
      if (written[i] == '\n') FUZZ_CHECK(i > 0 && written[i - 1] == '\r');
    }
  }
  if (end.runtime_error && end.exit_code == 101) FUZZ_CHECK(file_limit != SIZE_MAX);
  if (!usual_config || bad_arguments) return 0;

  // The usual configuration: the whole outcome is known.
  bool all_values = !path.empty();
  for (const std::string& v : values) all_values = all_values && !v.empty();
  if (!all_values) {
    FUZZ_CHECK(!end.runtime_error && end.exit_code == 1);
    return 0;
  }
  if (!usual_path) return 0;
  if (!number || conference < 0 || conference > high) {
    FUZZ_CHECK(!end.runtime_error && end.exit_code == 2);
    return 0;
  }
  // Old lists 0 to the highest are swept first, where they are plain files.
  for (const auto& [name, kind] : old_lists) {
    const auto number = SweptNumber(name);
    const bool swept = number && *number <= high && kind == Kind::kFile;
    const bool gone = after.find("lists/" + name) == after.end();
    if (fuzz::Upper(name) == "UPLOADS." + n && !end.runtime_error) continue;  // the new list took its place
    FUZZ_CHECK(gone == swept);
  }
  if (list_kind != Kind::kFile && list_kind != Kind::kMissing) {
    // A read-only list, or something other than a file in its place.
    FUZZ_CHECK(end.runtime_error && end.exit_code == 5);
    FUZZ_CHECK(written.empty());
    return 0;
  }
  const Layout layout{values[0], values[1], values[2], values[3], values[4], values[5]};
  std::string expected, outcome;
  if (Readable(files_kind)) {
    const fuzz::Wide total = Readable(size_kind) ? fuzz::ModelSizeTotal(parts[3]) : 0;
    // A line whose bare name has no byte above the blank is no upload.
    std::vector<fuzz::ModelLine> records;
    for (fuzz::ModelLine& line : fuzz::ModelLines(parts[2], fuzz::kFilesLineWidth)) {
      const std::string name = fuzz::ModelExtractName(line.text);
      if (std::any_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) > 0x20; }))
        records.push_back(std::move(line));
    }
    if (records.empty()) {
      expected = layout.EmptyDay(values[6]);
      outcome = "DONE - NO Files found for conference [" + n + "]";
    } else {
      expected = layout.List(records, total);
      outcome = "DONE - " + std::to_string(records.size()) + " Files Found for conference [" + n + "]";
    }
  } else {
    expected = layout.EmptyDay(values[6]);
    outcome = "DONE - NO Files found for conference [" + n + "]";
  }
  if (expected.size() > file_limit) {
    // The disk filled up: the run says so, and no part of the list is left.
    FUZZ_CHECK(end.runtime_error && end.exit_code == 101);
    FUZZ_CHECK(written.empty());
    return 0;
  }
  FUZZ_CHECK(!end.runtime_error && end.exit_code == 0);
  CheckSameBytes(written, expected);
  // Rows 7 and 9 tell the outcome; the cursor ends in column 1 of row 11.
  FUZZ_CHECK(RowText(s, 7).rfind("\xFE " + outcome, 0) == 0);
  FUZZ_CHECK(RowText(s, 9).rfind("\xFE Process Complete", 0) == 0);
  FUZZ_CHECK(s.column == 1 && s.row == 11);
  return 0;
}
