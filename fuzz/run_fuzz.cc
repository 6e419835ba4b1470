// A whole run in-process on a board built from the input on the memory disk
// (memdisk.h): the configuration, FILES.<n>, SIZE.<n>, the board file and old
// lists come from the input, and so do the conference argument and which work
// files are missing, read-only, directories, FIFOs or links to a device.
//
// The input is split at "|#|" into eight parts:
//   0  five control bytes (which files are what, line ends, a file-size
//      limit that plays a full disk), then the conference argument
//   1  the configuration: in the usual form one value per line for Klor1 to
//      NoUploadsText (more lines go behind line 9); in the raw form the bytes
//      of the file from line 2 on
//   2  FILES.<n>          3  SIZE.<n>
//   4  line 108 of the board file (the highest conference); more lines go behind
//   5  lines 52 and 53 of the board file (port and speed), one per line
//   6  the tail of Path when it names a directory below the list directory
//   7  what the disk does (Sickness below): who runs, the list directory's
//      mode, unnamed files or not, failing links, writes, flushes and closes,
//      the owner and mode or a read fault of two of the board's files, and
//      how many times FILES and SIZE repeat, so that they cross a read block
// Line 1 of the configuration names the list directory in most inputs, so
// runs get as far as the list. With no part 7 the run is root's on a sound
// disk with unnamed files, the normal way on Linux.
//
// Every run: the exit code is 0, 1 or 2, or a run-time error with a DOS error
// number; no input file changes; no temporary file stays; after exit code 1
// or 2 nothing at all changed; a run-time error before the new list took its
// name changed nothing either (every old list byte for byte); UPLOADS.<n> is
// yesterday's or the whole new one; error 101 only where a write, flush,
// close or link can fail, 100 only where a read can; the process's current
// directory stays. After exit code 0 UPLOADS.<n> is there and ends with CR
// LF. When the configuration is in the usual form and names the list
// directory, the whole new list is known beforehand; on a sound disk the exit
// code and the old lists swept are too. Every input's board is removed when
// its run is checked.
#include "run/run.h"

#include <unistd.h>

#include <algorithm>
#include <array>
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

#include "expected_list.h"
#include "memdisk.h"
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
// The board's system file, by the name the core looks for in the board directory.
constexpr std::string_view kBoardFile = "PCBOARD.DAT";

// The eight parts of the input, as views of it; missing ones are empty.
std::array<std::string_view, 8> SplitParts(std::string_view input) {
  std::array<std::string_view, 8> parts;
  size_t count = 0;
  while (count < 7) {
    const size_t at = input.find(kSeparator);
    if (at == std::string_view::npos) break;
    parts[count++] = input.substr(0, at);
    input.remove_prefix(at + kSeparator.size());
  }
  parts[count] = input;
  return parts;
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t at = text.find('\n', start);
    lines.push_back(OneLine(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start)));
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
    case Kind::kFile: fuzz::MemPut(path, 'f', bytes); break;
    case Kind::kReadOnly: fuzz::MemPut(path, 'r', bytes); break;
    case Kind::kDirectory: fuzz::MemPut(path, 'd'); break;
    case Kind::kFifo: fuzz::MemPut(path, 'p'); break;
    case Kind::kDeviceLink: fuzz::MemPut(path, 'l'); break;
    case Kind::kMissing: break;
  }
}

bool IsListName(std::string_view leaf) {
  constexpr std::string_view kStem = "UPLOADS.";
  if (leaf.size() < kStem.size()) return false;
  for (size_t i = 0; i < kStem.size(); ++i)
    if ((leaf[i] >= 'a' && leaf[i] <= 'z' ? leaf[i] - 32 : leaf[i]) != kStem[i]) return false;
  return true;
}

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

std::string_view Leaf(std::string_view rel) {
  const size_t slash = rel.rfind('/');
  return slash == std::string_view::npos ? rel : rel.substr(slash + 1);
}

// The list file as the layout gives it (expected_list.h), of the bare names
// and the total as the models read them.
std::string ModelList(const ListLook& look, const std::vector<ModelLine>& lines, Wide total) {
  static std::vector<std::string> names;  // kept from input to input, as their storage is
  names.resize(lines.size());
  for (size_t i = 0; i < lines.size(); ++i) names[i] = InCell(lines[i].text);
  return ExpectedList(look, names, ModelThousands(total));
}

// True when the five colour codes are codes of four characters, as the
// layout counts them.
bool UsualCodes(const ListLook& look) {
  for (const std::string* code : {&look.k1, &look.k2, &look.k3, &look.k4, &look.k5})
    if (code->size() != 4 || ModelWidestLine(*code) != 0) return false;
  return true;
}

// The empty-day file: the no-uploads text centred by its visible characters.
std::string ModelEmptyDay(const ListLook& look, const std::string& text) {
  const size_t visible = ModelStripCodes(text).size();
  return ExpectedEmptyDay(look, text, visible < 70 ? (70 - visible) / 2 : 0);
}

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

// The faults of the disk while it lives; the sound disk after.
class SickDisk {
 public:
  explicit SickDisk(const fuzz::MemFaults& faults) { fuzz::MemSetFaults(faults); }
  ~SickDisk() { fuzz::MemSetFaults(fuzz::MemFaults{}); }
  SickDisk(const SickDisk&) = delete;
  SickDisk& operator=(const SickDisk&) = delete;
};

// What part 7 makes of the disk, byte by byte:
//   0  bits 0-1 who runs: 0 root, else an ordinary user that owns the board
//   1  bits 0-2 the list directory: 0 as usual, 1 not writable, 2 sticky and
//      root's, 3 not readable, 4 not searchable, 5 another user's, private;
//      bit 3 its listing fails with EIO from the entry in bits 4-7 on
//   2  bits 0-1: 0 unnamed files, 1 none (EOPNOTSUPP), 2 no /proc, 3 a /proc
//      that names another file; bits 2-3 linkat fails: 0 no, 1 ENOSPC, 2 EIO,
//      3 EACCES
//   3  bits 0-1 a write beyond the limit of control byte 4 fails with EFBIG,
//      ENOSPC, EIO or EDQUOT; bits 2-3 fsync of a file fails: 0 no, 1 EIO,
//      2 ENOSPC, 3 EINVAL (nothing to flush); bits 4-5 the same for a
//      directory; bit 6 closing a written file fails with EIO
//   4, 6  which file gets the attributes of byte 5, 7: 0 none, 1 FILES, 2
//      SIZE, 3 the board file, 4 the configuration, 5 the conference's old
//      list, 6 UPLOADS.0, 7 UPLOADS.<highest>
//   5, 7  0 another user's 0644, 1 another user's 0600, 2 its own 0000, 3
//      its own 0200, 4 another user's 0444, 5 another user's 0666, 6 and 7 a
//      read fault at byte (bits 3-7) * 2048 + (byte 8 of the part) * 8
//   8   see above          9, 10  FILES repeats 1 + this (big-endian) times
//   11, 12  SIZE repeats 1 + this times
struct Sickness {
  fuzz::MemFaults faults;
  unsigned dir_mode = 0755;
  uid_t dir_owner = fuzz::kMemSelf;
  size_t dir_fault_at = SIZE_MAX;
  struct Attribute {
    unsigned target = 0;
    uid_t owner = fuzz::kMemSelf;
    unsigned mode = 0644;
    size_t read_fault_at = SIZE_MAX;
  };
  std::array<Attribute, 2> attributes;
  size_t files_repeat = 1, size_repeat = 1;
  bool sick = false;  // a step may fail that does not on a sound disk
  bool write_faults = false, read_faults = false;  // a write, flush, close or link may fail; a read may
};

constexpr uid_t kUser = 1000, kOtherUser = 1001;

Sickness ReadSickness(std::string_view part, size_t write_limit) {
  auto byte = [&](size_t i) -> unsigned { return i < part.size() ? static_cast<unsigned char>(part[i]) : 0u; };
  Sickness k;
  fuzz::MemFaults& f = k.faults;
  f.user = (byte(0) & 3) != 0 ? kUser : 0;
  switch (byte(1) & 7) {
    case 1: k.dir_mode = 0555; break;
    case 2: k.dir_mode = 01777; k.dir_owner = 0; break;
    case 3: k.dir_mode = 0311; break;
    case 4: k.dir_mode = 0644; break;
    case 5: k.dir_mode = 0700; k.dir_owner = kOtherUser; break;
    default: break;
  }
  if (byte(1) & 8) k.dir_fault_at = byte(1) >> 4;
  f.no_unnamed = (byte(2) & 3) == 1;
  f.proc_names = (byte(2) & 3) >= 2 ? static_cast<int>(byte(2) & 3) - 1 : 0;
  constexpr int kLinkErrors[] = {0, ENOSPC, EIO, EACCES};
  f.link_error = kLinkErrors[(byte(2) >> 2) & 3];
  constexpr int kWriteErrors[] = {EFBIG, ENOSPC, EIO, EDQUOT};
  f.write_limit = write_limit;
  f.write_error = kWriteErrors[byte(3) & 3];
  constexpr int kFsyncErrors[] = {0, EIO, ENOSPC, EINVAL};
  f.fsync_error = kFsyncErrors[(byte(3) >> 2) & 3];
  f.dir_fsync_error = kFsyncErrors[(byte(3) >> 4) & 3];
  f.close_error = (byte(3) & 0x40) ? EIO : 0;
  for (size_t i = 0; i < 2; ++i) {
    Sickness::Attribute& a = k.attributes[i];
    a.target = byte(4 + 2 * i) & 7;
    const unsigned how = byte(5 + 2 * i);
    switch (how & 7) {
      case 0: a.owner = kOtherUser; a.mode = 0644; break;
      case 1: a.owner = kOtherUser; a.mode = 0600; break;
      case 2: a.mode = 0000; break;
      case 3: a.mode = 0200; break;
      case 4: a.owner = kOtherUser; a.mode = 0444; break;
      case 5: a.owner = kOtherUser; a.mode = 0666; break;
      default: a.read_fault_at = (how >> 3) * 2048 + byte(8) * 8; break;
    }
    if (a.target != 0 && a.read_fault_at != SIZE_MAX) k.read_faults = true;
  }
  // Up to 1 + 65535 times; the expanded part is cut at 1 MiB.
  k.files_repeat = 1 + (byte(9) << 8 | byte(10));
  k.size_repeat = 1 + (byte(11) << 8 | byte(12));
  // EINVAL from fsync is a disk with nothing to flush: no failure.
  k.write_faults = write_limit != SIZE_MAX || f.link_error != 0 || (f.fsync_error != 0 && f.fsync_error != EINVAL) ||
                   (f.dir_fsync_error != 0 && f.dir_fsync_error != EINVAL) || f.close_error != 0;
  if (k.dir_fault_at != SIZE_MAX) k.read_faults = true;
  const bool refusals = k.dir_mode != 0755 || k.attributes[0].target != 0 || k.attributes[1].target != 0;
  // A write limit alone is foreseen: the list fits or the run ends with 101.
  k.sick = (k.write_faults && (f.link_error != 0 || f.close_error != 0 || (f.fsync_error != 0 && f.fsync_error != EINVAL) ||
                               (f.dir_fsync_error != 0 && f.dir_fsync_error != EINVAL))) ||
           k.read_faults || refusals;
  return k;
}

// `part` repeated, to no more than 1 MiB.
const std::string& Repeated(std::string_view part, size_t times, std::string& into) {
  into.clear();
  constexpr size_t kMost = 1 << 20;
  if (!part.empty()) times = std::min(times, std::max<size_t>(1, kMost / part.size()));
  for (size_t i = 0; i < times; ++i) into.append(part);
  return into;
}

// Empties the memory disk before the input's board is built and again when
// its checks return, whichever way.
class BoardRemover {
 public:
  BoardRemover() { fuzz::MemClear(); }
  ~BoardRemover() { fuzz::MemClear(); }
  BoardRemover(const BoardRemover&) = delete;
  BoardRemover& operator=(const BoardRemover&) = delete;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::array<std::string_view, 8> parts =
      SplitParts(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string_view control = parts[0];
  auto flag = [&](size_t i) -> unsigned { return i < control.size() ? static_cast<unsigned char>(control[i]) : 0u; };
  const unsigned a = flag(0), b = flag(1), c = flag(2), d = flag(3), e = flag(4);
  const std::string argument(control.size() > 5 ? control.substr(5) : std::string_view());
  // A full disk: no file grows beyond 4 to 1020 bytes.
  const size_t file_limit = e == 0 ? SIZE_MAX : e * 4;
  const Sickness sickness = ReadSickness(parts[7], file_limit);
  static std::string files_storage, size_storage;  // kept from input to input, as their storage is
  const std::string_view files_bytes = Repeated(parts[2], sickness.files_repeat, files_storage);
  const std::string_view size_bytes = Repeated(parts[3], sickness.size_repeat, size_storage);

  static const std::string process_dir = std::filesystem::current_path().string();
  fuzz::InstallMemDisk();
  static const std::string root(fuzz::kMemRoot);
  static const std::string lists = root + "/lists";
  static const std::string config_path = root + "/UPL.CNF";
  // The name of an entry of the list directory, in storage kept from input
  // to input: under ASan an allocation costs as much as a small step of a run.
  auto in_lists = [](std::string_view leaf, std::string_view more = {}) -> const std::string& {
    static std::string name;
    return name.assign(lists).append("/").append(leaf).append(more);
  };
  const BoardRemover remover;
  fuzz::MemPut(lists, 'd');

  // Line 1: the list directory in one spelling or another, a directory below
  // it, or nothing.
  const unsigned path_mode = a & 7;
  const bool usual_path = path_mode <= 5;
  std::string path = lists;
  if (path_mode == 4) path = Backslashed(lists);
  if (path_mode == 5) path = lists + "\\";
  if (path_mode == 6) {
    std::string tail = OneLine(parts[6]);
    for (size_t i = 1; i < tail.size(); ++i)
      if (tail[i - 1] == '.' && tail[i] == '.') tail[i] = '_';  // never out of the scratch directory
    std::string below;
    for (char ch : tail)
      if (below.size() < 8 && ((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
        below += ch;
    if (!below.empty()) fuzz::MemPut(in_lists(below), 'd');
    path = lists + "\\" + tail;
  }
  if (path_mode == 7) path.clear();
  const bool usual_config = (a & 8) == 0;
  const bool bad_arguments = (a & 0x80) != 0;

  // The configuration file.
  const std::string_view eol = (d & 3) == 1 ? "\n" : (d & 3) == 2 ? "\r" : "\r\n";
  static std::string config_bytes;
  config_bytes.assign(path).append(eol);
  std::vector<std::string> values;
  if (usual_config) {
    std::vector<std::string> lines = SplitLines(parts[1]);
    if (lines.size() < 7) lines.resize(7);
    for (size_t i = 0; i < 7; ++i) values.push_back(Cut(lines[i], kValueWidth));
    for (size_t i = 0; i < 7; ++i) config_bytes.append(lines[i]).append(eol);
    config_bytes.append(".").append(eol);  // the board file lies in the list directory
    for (size_t i = 7; i < lines.size(); ++i) config_bytes.append(lines[i]).append(eol);
    if (d & 4) config_bytes += "\x1A";
  } else {
    config_bytes += parts[1];
  }
  fuzz::MemPut(config_path, 'f', config_bytes);

  // The conference: a number in 32 bits, blanks in front; else refused.
  size_t blanks = 0;
  while (blanks < argument.size() && argument[blanks] == ' ') ++blanks;
  const std::optional<int64_t> number = ModelNumber(argument.substr(blanks), INT32_MIN, INT32_MAX);
  const int32_t conference = static_cast<int32_t>(number.value_or(0));
  const std::string n = std::to_string(conference);

  // The work files of the list directory.
  const Kind files_kind = WorkFileKind(a >> 4), size_kind = WorkFileKind(b);
  const bool lower = (b & 0x40) != 0;
  const std::string files_path = in_lists(Cased("FILES.", lower), n);
  const std::string size_path = in_lists(Cased("SIZE.", lower), n);
  Make(files_path, files_kind, files_bytes);
  Make(size_path, size_kind, size_bytes);

  const std::vector<std::string> board_lines = SplitLines(parts[4]);
  const std::vector<std::string> port_lines = SplitLines(parts[5]);
  const std::string_view board_eol = (d & 8) ? "\n" : "\r\n";
  static std::string board_bytes;
  board_bytes.clear();
  for (int line = 1; line < 108; ++line) {
    if (line == 52) board_bytes += port_lines[0];
    if (line == 53 && port_lines.size() > 1) board_bytes += port_lines[1];
    board_bytes += board_eol;
  }
  board_bytes.append(board_lines[0]).append(board_eol);
  const size_t first_end = parts[4].find('\n');
  if (first_end != std::string_view::npos) board_bytes += parts[4].substr(first_end + 1);
  const unsigned board_bits = (b >> 3) & 7;
  const Kind board_kind = board_bits == 4   ? Kind::kReadOnly
                          : board_bits == 5 ? Kind::kMissing
                          : board_bits == 6 ? Kind::kDirectory
                          : board_bits == 7 ? Kind::kFifo
                                            : Kind::kFile;
  const std::string board_path = in_lists(Cased(kBoardFile, (b & 0x80) != 0));
  Make(board_path, board_kind, board_bytes);
  const int32_t high = Readable(board_kind) ? ModelConvert(Cut(board_lines[0], kValueWidth)) : 0;

  // Old lists; names differ in more than case, as on a DOS disk.
  std::map<std::string, std::string> taken;  // upper-case name -> name on disk
  std::map<std::string, Kind> old_lists;
  auto old_list = [&](const std::string& name, Kind kind) {
    if (!taken.emplace(ModelUpper(name), name).second) return;
    old_lists[name] = kind;
    static std::string bytes;
    Make(in_lists(name), kind, bytes.assign("old list ").append(name).append("\r\n"));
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
  std::string list_name = "UPLOADS." + n;  // its spelling on the disk
  if (const auto it = taken.find("UPLOADS." + n); it != taken.end()) {
    list_kind = old_lists[it->second];
    list_name = it->second;
  }

  // Who may do what with the board's files; which of their reads fail.
  for (const Sickness::Attribute& at : sickness.attributes) {
    auto old = [&](const std::string& name) {
      const auto it = taken.find(name);
      return it == taken.end() ? std::string() : in_lists(it->second);
    };
    std::string target;
    switch (at.target) {
      case 1: target = files_path; break;
      case 2: target = size_path; break;
      case 3: target = board_path; break;
      case 4: target = config_path; break;
      case 5: target = old("UPLOADS." + n); break;
      case 6: target = old("UPLOADS.0"); break;
      case 7: target = old("UPLOADS." + std::to_string(high)); break;
      default: break;
    }
    if (!target.empty()) (void)fuzz::MemAttributes(target, at.owner, at.mode, at.read_fault_at);
  }
  (void)fuzz::MemAttributes(lists, sickness.dir_owner, sickness.dir_mode, sickness.dir_fault_at);

  std::vector<std::string> args = {(d & 0x80) ? Backslashed(config_path) : config_path, argument};
  if (bad_arguments) {
    if (c & 0x80) {
      args.pop_back();
    } else {
      args.push_back(argument);
    }
  }

  static Tree before, after;  // kept from input to input, as their storage is
  fuzz::MemSnapshot(before);
  const int free_fd = fuzz::LowestFreeDescriptor();
  Console console;
  Ending end;
  {
    const SickDisk disk(sickness.faults);
    end = RunUploads(args, console);
  }
  FUZZ_CHECK(fuzz::MemOpenCount() == 0);
  FUZZ_CHECK(fuzz::LowestFreeDescriptor() == free_fd);
  char cwd[4096];  // by getcwd: comparing paths part by part costs a hundred allocations
  FUZZ_CHECK(getcwd(cwd, sizeof cwd) != nullptr && process_dir == cwd);
  fuzz::MemSnapshot(after);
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
    FUZZ_CHECK(ModelUpper(Leaf(rel)) == "UPLOADS." + n);
    FUZZ_CHECK(entry.kind == 'f');
    FUZZ_CHECK(written.empty());
    written = entry.bytes;
    FUZZ_CHECK(!written.empty());
  }
  // The new list took its name; until it does, a run erases nothing.
  const bool took_name = !written.empty();
  if (end.runtime_error && !took_name) FUZZ_CHECK(after == before);
  if (!end.runtime_error && end.exit_code != 0) FUZZ_CHECK(after == before);
  if (!end.runtime_error && end.exit_code == 0) FUZZ_CHECK(took_name && CrLfText(written));
  if (took_name) FUZZ_CHECK(CrLfText(written));
  if (end.runtime_error && end.exit_code == 101) FUZZ_CHECK(sickness.write_faults);
  if (end.runtime_error && end.exit_code == 100) FUZZ_CHECK(sickness.read_faults);
  if (!usual_config || bad_arguments) return 0;

  // The usual configuration: the new list is known; on a sound disk the
  // whole outcome is.
  bool all_values = !path.empty();
  for (const std::string& v : values) all_values = all_values && !v.empty();
  if (!all_values) {
    if (!sickness.sick) FUZZ_CHECK(!end.runtime_error && end.exit_code == 1);
    FUZZ_CHECK(!took_name);
    return 0;
  }
  if (!usual_path) return 0;
  if (!number || conference < 0 || conference > high) {
    if (!sickness.sick) FUZZ_CHECK(!end.runtime_error && end.exit_code == 2);
    FUZZ_CHECK(!took_name);
    return 0;
  }
  // Once the new list stands, old lists 0 to the highest are gone where
  // they are plain files; the conference's own took the new one's place.
  if (took_name && !sickness.sick) {
    for (const auto& [name, kind] : old_lists) {
      const auto number = SweptNumber(name);
      const bool swept = number && *number <= high && kind == Kind::kFile;
      const bool gone = after.find("lists/" + name) == after.end();
      if (ModelUpper(name) == "UPLOADS." + n) continue;
      FUZZ_CHECK(gone == swept);
    }
  }
  if (list_kind != Kind::kFile && list_kind != Kind::kMissing) {
    // A read-only list, or something other than a file in its place.
    if (!sickness.sick) FUZZ_CHECK(end.runtime_error && end.exit_code == 5);
    FUZZ_CHECK(!took_name);
    return 0;
  }
  const ListLook look{values[0], values[1], values[2], values[3], values[4], values[5]};
  std::string expected, outcome;
  bool utf8_names = false;  // a name may show as UTF-8 text, which the model does not spell
  if (Readable(files_kind)) {
    const Wide total = Readable(size_kind) ? ModelSizeTotal(size_bytes) : 0;
    // The bare name is cut from the whole line; a name with no byte above
    // the blank in its first 255 characters is no upload. A cell shows the
    // beginning and the end of the whole name.
    static std::vector<ModelLine> lines, records;  // kept from input to input, as their storage is
    ModelLines(files_bytes, SIZE_MAX, SIZE_MAX, lines);
    records.clear();
    for (const ModelLine& line : lines) {
      const std::string name = ModelExtractName(line.text);
      const std::string_view kept = std::string_view(name).substr(0, kFilesNameWidth);
      if (std::any_of(kept.begin(), kept.end(), [](char ch) { return static_cast<unsigned char>(ch) > 0x20; })) {
        records.push_back({name, line.next});
        utf8_names |= ModelMayBeUtf8(name);
      }
    }
    if (records.empty()) {
      expected = ModelEmptyDay(look, values[6]);
      outcome = "DONE - NO Files found for conference [" + n + "]";
    } else {
      expected = ModelList(look, records, total);
      outcome = "DONE - " + std::to_string(records.size()) + " Files Found for conference [" + n + "]";
    }
  } else {
    expected = ModelEmptyDay(look, values[6]);
    outcome = "DONE - NO Files found for conference [" + n + "]";
  }
  // Yesterday's list or the whole new one, whatever failed: every byte,
  // unless a name may be UTF-8 text. With colour codes of four characters no
  // line but the title, which names the board, is wider than 79 columns,
  // whatever the names.
  if (took_name && !utf8_names) CheckSameBytes(written, expected);
  if (took_name && UsualCodes(look)) {
    const size_t title = written.find("\r\n");
    FUZZ_CHECK(ModelWidestLine(std::string_view(written).substr(title + 2)) <= 79);
  }
  if (sickness.sick) return 0;
  if (expected.size() > file_limit) {
    // The disk filled up: the run says so, and no part of the list is left.
    FUZZ_CHECK(end.runtime_error && end.exit_code == 101);
    FUZZ_CHECK(!took_name);
    return 0;
  }
  FUZZ_CHECK(!end.runtime_error && end.exit_code == 0);
  // Rows 7 and 9 tell the outcome; the cursor ends in column 1 of row 11.
  FUZZ_CHECK(RowText(s, 7).rfind("\xFE " + outcome, 0) == 0);
  FUZZ_CHECK(RowText(s, 9).rfind("\xFE Process Complete", 0) == 0);
  FUZZ_CHECK(s.column == 1 && s.row == 11);
  return 0;
}
