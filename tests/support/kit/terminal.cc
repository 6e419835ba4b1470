#include "terminal.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <sstream>

#include "files.h"
#include "process.h"

namespace {

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void Pause() {
  timespec ts{0, 20'000'000};
  nanosleep(&ts, nullptr);
}

// One tmux client command against the test's own server; its standard output.
std::string Tmux(const std::string& socket, const std::vector<std::string>& words, int* exit_code = nullptr) {
  std::vector<std::string> args = {"-u", "-f", "/dev/null", "-L", socket};
  args.insert(args.end(), words.begin(), words.end());
  // The pane inherits the server's environment: UTF-8, a plain shell, none
  // of the tests' own colour wishes and nothing of a tmux they run inside.
  ProcessOptions options;
  options.env = {"TMUX", "TMUX_PANE", "NO_COLOR", "LC_ALL", "LC_CTYPE", "LANG=C.UTF-8", "SHELL=/bin/sh"};
  options.use_wrapper = false;
  options.timeout_seconds = 30;
  const ProcessResult result = RunProcess("tmux", args, options);
  if (exit_code != nullptr) *exit_code = result.exit_code;
  return result.out;
}

// Kills the test's tmux server however the test leaves, and removes its
// socket, which tmux leaves behind.
struct TmuxServer {
  std::string socket;
  std::string socket_path;
  ~TmuxServer() {
    Tmux(socket, {"kill-server"});
    if (!socket_path.empty()) unlink(socket_path.c_str());
  }
};

std::string Quoted(std::string_view word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// PC and ANSI number red and blue the other way round.
int PcOfAnsi(int ansi) { return (ansi & 0x0A) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// Applies the parameters of one SGR sequence to the pen the next cells take.
void ApplySgr(std::string_view params, PaneCell& pen) {
  std::vector<int> numbers;
  int value = 0;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
    } else {
      numbers.push_back(value);
      value = 0;
    }
  }
  numbers.push_back(value);
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0) {
      pen.foreground = pen.background = kDefaultColour;
    } else if (n == 39) {
      pen.foreground = kDefaultColour;
    } else if (n == 49) {
      pen.background = kDefaultColour;
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      pen.foreground = PcColourOfSgr(n);
    } else if (n >= 40 && n <= 47) {
      pen.background = PcOfAnsi(n - 40);
    } else if (n >= 100 && n <= 107) {
      pen.background = PcOfAnsi(n - 100 + 8);
    } else if (n == 38 || n == 48 || n == 58) {
      // An extended colour: 5;index or 2;r;g;b. The underline's (58) is passed over.
      const bool indexed = i + 2 < numbers.size() && numbers[i + 1] == 5;
      const bool rgb = !indexed && i + 4 < numbers.size() && numbers[i + 1] == 2;
      if (!indexed && !rgb) continue;
      const int colour = indexed && numbers[i + 2] < 16 ? PcOfAnsi(numbers[i + 2]) : kOtherColour;
      if (n != 58) (n == 38 ? pen.foreground : pen.background) = colour;
      i += indexed ? 2 : 4;
    }
  }
}

// Waits until `ready` holds or `seconds` have passed; whether it held.
template <typename Ready>
bool WaitFor(double seconds, Ready ready) {
  for (const double deadline = Now() + seconds; Now() < deadline; Pause())
    if (ready()) return true;
  return false;
}

}  // namespace

int PcColourOfSgr(int sgr) {
  if (sgr >= 30 && sgr <= 37) return PcOfAnsi(sgr - 30);
  if (sgr >= 90 && sgr <= 97) return PcOfAnsi(sgr - 90 + 8);
  return -1;
}

const PaneCell& Pane::At(int column, int row) const {
  static const PaneCell kOff;
  if (column < 1 || column > kTerminalColumns || row < 1 || row > kTerminalRows) return kOff;
  return cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

std::string Pane::Row(int row) const {
  int last = kTerminalColumns;
  while (last >= 1 && At(last, row).glyph == " ") --last;
  std::string text;
  for (int column = 1; column <= last; ++column) text += At(column, row).glyph;
  return text;
}

std::vector<std::string> Pane::Rows() const {
  std::vector<std::string> rows;
  for (int row = 1; row <= kTerminalRows; ++row) rows.push_back(Row(row));
  return rows;
}

Pane ParsePane(std::string_view capture) {
  Pane pane;
  pane.capture = std::string(capture);
  PaneCell pen;
  int row = 1;
  int column = 1;
  size_t i = 0;
  while (i < capture.size()) {
    const auto byte = static_cast<unsigned char>(capture[i]);
    if (byte == 0x1B) {
      // CSI: parameters up to the final byte; SGR ('m') is the only one kept.
      if (i + 1 < capture.size() && capture[i + 1] == '[') {
        size_t end = i + 2;
        while (end < capture.size() && (static_cast<unsigned char>(capture[end]) < 0x40 ||
                                        static_cast<unsigned char>(capture[end]) > 0x7E))
          ++end;
        if (end < capture.size() && capture[end] == 'm') ApplySgr(capture.substr(i + 2, end - i - 2), pen);
        i = end + 1;
      } else {
        i += 2;
      }
      continue;
    }
    if (byte == '\n') {
      ++row;
      column = 1;
      ++i;
      continue;
    }
    size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    length = std::min(length, capture.size() - i);
    if (row <= kTerminalRows && column <= kTerminalColumns) {
      PaneCell& cell = pane.cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
      cell = pen;
      cell.glyph = std::string(capture.substr(i, length));
    }
    ++column;
    i += length;
  }
  return pane;
}

Pane RunOnTmux(const std::string& program, const std::vector<std::string>& args, const TerminalOptions& options) {
  static std::atomic<unsigned> counter{0};
  TmuxServer server{"uploads-tests-" + std::to_string(getpid()) + "-" + std::to_string(counter++), ""};
  TempDir work;
  const std::string exit_file = work / "exit-code";
  const std::string pid_file = work / "pid";
  const std::string go_file = work / "go";
  const std::string raw_file = work / "raw";
  const std::string done_title = server.socket + "-done";

  // The run, its exit code to a file (whole or not at all), the text after
  // it, then a pane title: once tmux shows that title it has drawn
  // everything written before.
  std::string command;
  // With the raw bytes kept, the run waits until the pane's output is piped.
  if (options.raw) command += "while [ ! -e " + Quoted(go_file) + " ]; do sleep 0.01; done; ";
  command += "env";
  for (const std::string& e : options.env)
    command += e.find('=') == std::string::npos ? " -u " + Quoted(e) : ' ' + Quoted(e);
  if (options.while_running) {
    // The shell that records its own id becomes the run: exec keeps the id.
    command += " sh -c 'echo $$ > \"$0.part\"; mv \"$0.part\" \"$0\"; exec \"$@\"' " + Quoted(pid_file);
  }
  if (options.use_wrapper)
    for (const std::string& word : WrapperWords()) command += ' ' + Quoted(word);
  command += ' ' + Quoted(program);
  for (const std::string& arg : args) command += ' ' + Quoted(arg);
  if (!options.stdout_file.empty()) command += " > " + Quoted(options.stdout_file);
  command += "; echo $? > " + Quoted(exit_file + ".part") + "; mv " + Quoted(exit_file + ".part") + ' ' +
             Quoted(exit_file) + ";";
  if (!options.after.empty()) command += " printf '%s' " + Quoted(options.after) + ";";
  command += " printf '\\033]2;%s\\033\\\\' " + Quoted(done_title) + "; exec sleep 900";

  Pane pane;
  int started = -1;
  Tmux(server.socket,
       {"set", "-g", "status", "off", ";", "new-session", "-d", "-s", "run", "-x", std::to_string(kTerminalColumns),
        "-y", std::to_string(kTerminalRows), "-c", options.cwd.empty() ? work.path : options.cwd, command},
       &started);
  if (started != 0) {
    pane.failure = "tmux did not start a session (is tmux installed? Debian package tmux)";
    return pane;
  }
  server.socket_path = Trimmed(Tmux(server.socket, {"display", "-p", "#{socket_path}"}));
  if (options.raw) {
    Tmux(server.socket, {"pipe-pane", "-o", "-t", "run", "cat > " + Quoted(raw_file)});
    WriteFile(go_file, "");
  }
  const std::string size = Trimmed(Tmux(server.socket, {"display", "-p", "-t", "run", "#{pane_width}x#{pane_height}"}));
  if (size != "80x25") pane.failure += "the pane is " + size + ", not 80x25\n";
  if (options.while_running) {
    pid_t pid = -1;
    WaitFor(60, [&] { return (pid = static_cast<pid_t>(std::atoi(ReadFile(pid_file).c_str()))) > 0; });
    if (pid > 0) options.while_running(pid);
  }

  // Generous: under valgrind, with the whole suite running at once.
  const bool finished = WaitFor(300, [&] { return PathExists(exit_file); });
  if (!finished) {
    pane.failure += "the run did not end in time\n";
  } else if (!WaitFor(30, [&] {
               return Trimmed(Tmux(server.socket, {"display", "-p", "-t", "run", "#{pane_title}"})) == done_title;
             })) {
    pane.failure += "the terminal did not catch up with the run's output\n";
  }

  const std::string failure = pane.failure;
  pane = ParsePane(Tmux(server.socket, {"capture-pane", "-p", "-e", "-t", "run"}));
  pane.failure = failure;
  std::istringstream cursor(Tmux(server.socket, {"display", "-p", "-t", "run", "#{cursor_x} #{cursor_y}"}));
  int x = -1;
  int y = -1;
  if (cursor >> x >> y) {
    pane.cursor_column = x + 1;
    pane.cursor_row = y + 1;
  }
  if (options.raw) {
    Tmux(server.socket, {"pipe-pane", "-t", "run"});  // closes the pipe: cat has all
    // What the run wrote ends where the shell's pane title begins.
    const std::string title = "\x1b]2;" + done_title;
    WaitFor(10, [&] {
      pane.raw = ReadFile(raw_file);
      const size_t at = pane.raw.find(title);
      if (at != std::string::npos) pane.raw.resize(at);
      return at != std::string::npos;
    });
  }
  if (finished) {
    const std::string code = Trimmed(ReadFile(exit_file));
    if (!code.empty()) pane.exit_code = std::atoi(code.c_str());
  }
  return pane;
}
