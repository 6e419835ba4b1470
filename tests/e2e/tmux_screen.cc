/*
 * Runs a command in a private tmux session and turns what its pane shows into a grid of cells that
 * tests can inspect. Both public run functions go through RunInPane, which builds one shell
 * command, starts the session and follows its progress through files in a temporary directory and
 * through the pane title. Each request to tmux is a separate client process started by RunTmux,
 * and the socket name is what ties the requests to the same server. The order is fixed: the exit
 * code file appears, then the title changes, and only then is the pane captured. ParseCapture
 * walks the captured text with one running foreground colour, which ApplySgr updates and each cell
 * copies.
 */
#include "tmux_screen.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

#include "process.h"
#include "test_support.h"

extern char** environ;

namespace {

// Seconds on the monotonic clock, so a change of the wall clock can neither stretch nor cut short
// a deadline. Only differences between two calls mean anything.
double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// The 20 ms step of the polling loops. An early return on a signal does no harm there, because
// each loop checks its condition and its deadline again.
void Pause() {
  timespec ts{0, 20'000'000};
  nanosleep(&ts, nullptr);
}

// exit_code stays -1 when the pipe or the spawn failed, when the client was killed at its
// deadline, or when a signal ended it. After a timeout, out may still hold part of the output.
struct TmuxResult {
  int exit_code = -1;
  std::string out;
};

// The environment of the tmux server and so of the pane: UTF-8, a plain
// shell, and nothing that ties it to a tmux the tests may run inside.
std::vector<std::string> TmuxEnvironment() {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry(*e);
    bool drop = false;
    // The names include the equals sign, so only these exact variables are dropped: TMUX= does not
    // match an entry such as TMUX_OTHER=1. LANG and SHELL are removed here because they are added
    // again below, which avoids duplicates.
    for (std::string_view name : {"TMUX=", "TMUX_PANE=", "LANG=", "LC_ALL=", "LC_CTYPE=", "SHELL="})
      if (entry.substr(0, name.size()) == name) drop = true;
    if (!drop) env.emplace_back(entry);
  }
  env.emplace_back("LANG=C.UTF-8");
  env.emplace_back("SHELL=/bin/sh");
  return env;
}

// One tmux client command against the test's own server. Only standard
// output is kept; the server that a client starts takes no pipe with it.
TmuxResult RunTmux(const std::string& socket, const std::vector<std::string>& words) {
  // With /dev/null as its configuration the server ignores the user's own tmux settings, and -L
  // gives it a socket apart from any other server.
  std::vector<std::string> argv_words = {"tmux", "-u", "-f", "/dev/null", "-L", socket};
  argv_words.insert(argv_words.end(), words.begin(), words.end());
  std::vector<char*> argv;
  // The pointers refer into argv_words, so that vector must not change until the spawn is done.
  // The same holds for env_words below.
  for (auto& w : argv_words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_words = TmuxEnvironment();
  std::vector<char*> envp;
  for (auto& e : env_words) envp.push_back(e.data());
  envp.push_back(nullptr);

  TmuxResult result;
  int out_pipe[2];
  // Close-on-exec keeps both original pipe ends out of the child; the copy that dup2 puts on
  // standard output lacks the flag and survives.
  if (pipe2(out_pipe, O_CLOEXEC) != 0) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or the read below would never see the end of the
  // output.
  close(out_pipe[1]);
  if (spawned != 0) {
    close(out_pipe[0]);
    return result;
  }
  const double deadline = Now() + 30;
  pollfd fd{out_pipe[0], POLLIN, 0};
  bool killed = false;
  for (;;) {
    const double left = deadline - Now();
    if (left <= 0) {
      kill(pid, SIGKILL);
      killed = true;
      break;
    }
    // Rounding up by 1 ms keeps the timeout above zero, so the last fraction of a millisecond is
    // not spent spinning. A timeout or an interrupted poll goes back to the deadline check.
    if (poll(&fd, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(out_pipe[0], buffer, sizeof buffer);
    if (n <= 0) break;
    result.out.append(buffer, static_cast<size_t>(n));
  }
  close(out_pipe[0]);
  int status = 0;
  // Reaps the client on the killed path too, so no zombie stays behind.
  waitpid(pid, &status, 0);
  if (!killed && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

// Kills the test's tmux server, whatever way the test leaves, and removes
// its socket, which tmux leaves behind.
struct TmuxServer {
  std::string socket;
  std::string socket_path;
  ~TmuxServer() {
    RunTmux(socket, {"kill-server"});
    if (!socket_path.empty()) unlink(socket_path.c_str());
  }
};

// Makes one word of any text for the shell. A single quote closes the quoting, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'. An empty word becomes '' and so remains an
// argument.
std::string Quoted(std::string_view word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Splits at whitespace only; quotes in the text have no special meaning. Null, as getenv gives for
// an unset variable, yields no words.
std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  if (text == nullptr) return words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text;
}

// Applies the parameters of one SGR sequence to the current colour.
void ApplySgr(std::string_view params, int& colour) {
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + (c - '0');
      any = true;
    } else {
      numbers.push_back(any ? value : 0);
      value = 0;
      any = false;
    }
  }
  // The last number has no separator behind it. This also turns an empty parameter list into a
  // single 0, which is a reset.
  numbers.push_back(any ? value : 0);
  for (size_t i = 0; i < numbers.size(); ++i) {
    const int n = numbers[i];
    if (n == 0 || n == 39) {
      colour = kDefaultColour;
    } else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
      colour = PcColourOfSgr(n);
    } else if (n == 38 && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      const int index = numbers[i + 2];
      colour = index < 8 ? PcColourOfSgr(30 + index) : index < 16 ? PcColourOfSgr(90 + index - 8) : -2;
      i += 2;
    } else if (n == 38 && i + 4 < numbers.size() && numbers[i + 1] == 2) {
      colour = -2;  // a true colour: not one of the sixteen
      i += 4;
    } else if (n == 48 || n == 58) {
      // Steps over the operands of a background or underline colour. Otherwise the 31 in 48;5;31
      // would be taken for a red foreground.
      i += i + 1 < numbers.size() && numbers[i + 1] == 5 ? 2 : 4;
    }
  }
}

}  // namespace

// Bits 1 and 3, green and bright, keep their place while bits 0 and 2 trade theirs. SGR 31 is ANSI
// 1 and becomes 4; SGR 94 is ANSI 12 and becomes 8 + 1 = 9.
int PcColourOfSgr(int sgr) {
  int ansi = -1;
  if (sgr >= 30 && sgr <= 37) ansi = sgr - 30;
  if (sgr >= 90 && sgr <= 97) ansi = sgr - 90 + 8;
  if (ansi < 0) return -1;
  // ANSI: bit 0 red, bit 2 blue; PC: bit 0 blue, bit 2 red.
  return (ansi & 0x0A) | ((ansi & 1) << 2) | ((ansi & 4) >> 2);
}

// Positions count from 1. Outside the screen it returns a shared blank cell in the default colour,
// so callers need no range check of their own.
const TerminalCell& TerminalScreen::At(int column, int row) const {
  static const TerminalCell kOff;
  if (column < 1 || column > kTerminalColumns || row < 1 || row > kTerminalRows) return kOff;
  return cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

// A row of blanks brings last down to 0 and gives an empty string. Blanks between glyphs and at
// the start are kept.
std::string TerminalScreen::Row(int row) const {
  int last = kTerminalColumns;
  while (last >= 1 && At(last, row).glyph == " ") --last;
  std::string text;
  for (int column = 1; column <= last; ++column) text += At(column, row).glyph;
  return text;
}

std::vector<std::string> TerminalScreen::Rows() const {
  std::vector<std::string> rows;
  for (int row = 1; row <= kTerminalRows; ++row) rows.push_back(Row(row));
  return rows;
}

TerminalScreen ParseCapture(std::string_view capture) {
  TerminalScreen screen;
  screen.capture = std::string(capture);
  int colour = kDefaultColour;
  int row = 1;
  int column = 1;
  size_t i = 0;
  while (i < capture.size()) {
    const auto byte = static_cast<unsigned char>(capture[i]);
    if (byte == 0x1B) {
      // CSI: parameters up to the final byte; SGR ('m') is the only one kept.
      if (i + 1 < capture.size() && capture[i + 1] == '[') {
        // The search starts behind the bracket, since '[' itself lies in the range of final bytes.
        // An unterminated sequence runs to the end of the capture and finishes the loop.
        size_t end = i + 2;
        while (end < capture.size() && (static_cast<unsigned char>(capture[end]) < 0x40 ||
                                        static_cast<unsigned char>(capture[end]) > 0x7E))
          ++end;
        if (end < capture.size() && capture[end] == 'm') ApplySgr(capture.substr(i + 2, end - i - 2), colour);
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
    // The lead byte gives the length of the UTF-8 sequence, and each sequence fills one column.
    // The length is cut to what is left, so a truncated glyph at the end is not read past.
    size_t length = 1;
    if (byte >= 0xF0) {
      length = 4;
    } else if (byte >= 0xE0) {
      length = 3;
    } else if (byte >= 0xC0) {
      length = 2;
    }
    length = std::min(length, capture.size() - i);
    // Glyphs beyond the grid are dropped, not wrapped, though the column still advances. Cells
    // that get no glyph stay blank in the default colour.
    if (row <= kTerminalRows && column <= kTerminalColumns) {
      TerminalCell& cell = screen.cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
      cell.glyph = std::string(capture.substr(i, length));
      cell.colour = colour;
    }
    ++column;
    i += length;
  }
  return screen;
}

namespace {

// Runs the binary in a pane of a fresh tmux server. With `pid_file` set the
// run's process id goes there first, and `while_running` is called once
// tmux has started; `after` is printed by the shell once the run has ended.
TerminalScreen RunInPane(const std::vector<std::string>& args, const std::string& cwd, const TerminalOptions& options,
                         const std::string& after,
                         const std::function<void(const std::string& pid_file)>& while_running) {
  static std::atomic<unsigned> counter{0};
  // Process id and counter together keep the socket name distinct between test processes running
  // at once and between runs within one process.
  TmuxServer server{"uploads-e2e-" + std::to_string(getpid()) + "-" + std::to_string(counter++), ""};
  TempDir work;
  const std::string exit_file = work / "exit-code";
  const std::string pid_file = work / "pid";
  const std::string done_title = server.socket + "-done";

  // The run, its exit code to a file (complete or not at all), then a pane
  // title: once tmux shows that title it has drawn everything written before.
  const std::string go_file = work / "go";
  const std::string raw_file = work / "raw";
  std::string command;
  // With the raw bytes kept, the run waits until the pane's output is piped.
  if (options.raw) command += "while [ ! -e " + Quoted(go_file) + " ]; do sleep 0.01; done; ";
  // env stands in front of the wrapper and the binary, so both see the changes while the shell
  // around them does not. "-NAME" becomes -u 'NAME'.
  if (!options.env.empty()) {
    command += "env";
    for (const std::string& e : options.env) command += e[0] == '-' ? " -u " + Quoted(e.substr(1)) : ' ' + Quoted(e);
    command += ' ';
  }
  if (while_running) {
    // The shell that records its own id becomes the run: exec keeps the id.
    command += "sh -c 'echo $$ > \"$0.part\"; mv \"$0.part\" \"$0\"; exec \"$@\"' " + Quoted(pid_file) + ' ';
  }
  for (const std::string& word : Words(std::getenv("UPLOADS_WRAPPER"))) command += Quoted(word) + ' ';
  command += Quoted(UploadsBinary());
  for (const std::string& arg : args) command += ' ' + Quoted(arg);
  // The redirection covers the run alone; the text and the title that the shell prints later still
  // reach the terminal.
  if (!options.stdout_file.empty()) command += " > " + Quoted(options.stdout_file);
  command += "; echo $? > " + Quoted(exit_file + ".part") + "; mv " + Quoted(exit_file + ".part") + ' ' +
             Quoted(exit_file) + ";";
  if (!after.empty()) command += " printf '%s' " + Quoted(after) + ";";
  // The final sleep keeps the pane open. If the shell ended here, the session would close before
  // it could be captured.
  command += " printf '\\033]2;%s\\033\\\\' " + Quoted(done_title) + "; exec sleep 900";

  TerminalScreen screen;
  // The lone ";" argument separates two tmux commands. The status line is switched off before the
  // session exists, because it would take one of the 25 rows.
  const TmuxResult started = RunTmux(server.socket, {"set", "-g", "status", "off", ";", "new-session", "-d", "-s",
                                                     "e2e", "-x", "80", "-y", "25", "-c", cwd, command});
  if (started.exit_code != 0) {
    ADD_FAILURE() << "tmux did not start a session (is tmux installed?)";
    return screen;
  }
  server.socket_path = Trimmed(RunTmux(server.socket, {"display", "-p", "#{socket_path}"}).out);
  if (options.raw) {
    RunTmux(server.socket, {"pipe-pane", "-o", "-t", "e2e", "cat > " + Quoted(raw_file)});
    WriteFile(go_file, "");
  }
  const std::string size = Trimmed(RunTmux(server.socket, {"display", "-p", "-t", "e2e", "#{pane_width}x#{pane_height}"}).out);
  EXPECT_EQ(size, "80x25") << "the pane is not 80x25";
  // Blocks until the callback returns, so its time does not count against the wait for the exit
  // code that follows.
  if (while_running) while_running(pid_file);

  // Generous: under valgrind, with the whole suite running at once.
  bool finished = false;
  for (const double deadline = Now() + 300; Now() < deadline; Pause()) {
    if (PathExists(exit_file)) {
      finished = true;
      break;
    }
  }
  if (finished) {
    bool drawn = false;
    for (const double deadline = Now() + 30; Now() < deadline; Pause()) {
      if (Trimmed(RunTmux(server.socket, {"display", "-p", "-t", "e2e", "#{pane_title}"}).out) == done_title) {
        drawn = true;
        break;
      }
    }
    EXPECT_TRUE(drawn) << "the terminal did not catch up with the run's output";
  } else {
    ADD_FAILURE() << "the run did not end in time";
  }

  // Captured even after a timeout, so that a failing test can still show what was on the screen.
  const TmuxResult captured = RunTmux(server.socket, {"capture-pane", "-p", "-e", "-t", "e2e"});
  screen = ParseCapture(captured.out);
  const std::string cursor = RunTmux(server.socket, {"display", "-p", "-t", "e2e", "#{cursor_x} #{cursor_y}"}).out;
  std::istringstream in(cursor);
  int x = -1;
  int y = -1;
  // tmux counts the cursor from 0: "0 24" becomes column 1, row 25. If the answer cannot be
  // parsed, both stay 0, which is no valid position.
  if (in >> x >> y) {
    screen.cursor_column = x + 1;
    screen.cursor_row = y + 1;
  }
  if (options.raw) {
    RunTmux(server.socket, {"pipe-pane", "-t", "e2e"});  // closes the pipe: cat has all
    // What the run wrote ends where the shell's pane title begins.
    const std::string title = "\x1b]2;" + done_title;
    // cat writes its file in its own time, so the file is read again until the title turns up. If
    // it never does, raw keeps the last read untrimmed.
    for (const double deadline = Now() + 10; Now() < deadline; Pause()) {
      screen.raw = ReadFile(raw_file);
      if (const size_t at = screen.raw.find(title); at != std::string::npos) {
        screen.raw.resize(at);
        break;
      }
    }
  }
  if (finished) {
    // This is the shell's $?, so a run ended by a signal shows as 128 plus its number, such as 143
    // for SIGTERM.
    const std::string code = Trimmed(ReadFile(exit_file));
    if (!code.empty()) screen.exit_code = std::atoi(code.c_str());
  }
  return screen;
}

}  // namespace

TerminalScreen RunOnTerminal(const std::vector<std::string>& args, const std::string& cwd,
                             const TerminalOptions& options) {
  return RunInPane(args, cwd, options, "", nullptr);
}

TerminalScreen RunOnTerminalAndSignal(const std::vector<std::string>& args, const std::string& cwd,
                                      const std::string& lists, int signal, bool& sent) {
  // Cleared first, so it stays false when no process id arrives, when the run ends before it
  // writes in the directory, or when kill fails.
  sent = false;
  return RunInPane(args, cwd, {}, kAfterTheRun, [&](const std::string& pid_file) {
    pid_t pid = -1;
    for (const double deadline = Now() + 60; Now() < deadline && pid <= 0; Pause())
      pid = static_cast<pid_t>(std::atoi(ReadFile(pid_file).c_str()));
    if (pid <= 0) return;
    // At 0.2 ms this polls a hundred times as often as Pause, since a file that is open only
    // briefly could be missed between two looks.
    const timespec pause{0, 200'000};
    // The run is over once its process is gone.
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    while (PathExists(fds)) {
      if (WritesInDirectory(pid, lists)) {
        sent = kill(pid, signal) == 0;
        return;
      }
      nanosleep(&pause, nullptr);
    }
  });
}

::testing::AssertionResult InColour(const TerminalScreen& screen, int row, int first, int last, int colour) {
  for (int column = first; column <= last; ++column) {
    const TerminalCell& cell = screen.At(column, row);
    if (cell.glyph == " ") continue;
    if (cell.colour != colour) {
      return ::testing::AssertionFailure() << "row " << row << " column " << column << " \"" << cell.glyph
                                           << "\" has colour " << cell.colour << ", not " << colour
                                           << "\nrow: \"" << screen.Row(row) << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}
