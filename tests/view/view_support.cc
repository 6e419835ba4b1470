#include "view_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#ifndef UPLOADS_VIEW_BINARY
#error "UPLOADS_VIEW_BINARY names the viewer built with the tests"
#endif

extern char** environ;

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

std::string NameOf(std::string_view entry) { return std::string(entry.substr(0, entry.find('='))); }

// This process's environment with `changes` made: "NAME=value" sets a name,
// a bare "NAME" removes it.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    bool changed = false;
    for (const std::string& change : changes)
      if (NameOf(*e) == NameOf(change)) changed = true;
    if (!changed) env.emplace_back(*e);
  }
  for (const std::string& change : changes)
    if (change.find('=') != std::string::npos) env.push_back(change);
  return env;
}

std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::vector<std::string> Words(const char* text) {
  std::vector<std::string> words;
  if (text == nullptr) return words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

std::string Quoted(std::string_view word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::string Trimmed(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

// PC and ANSI number red and blue the other way round.
int PcOfAnsi(int ansi) { return (ansi & 0x0A) | ((ansi & 1) << 2) | ((ansi & 4) >> 2); }

// Applies the parameters of one SGR sequence to a cell's colours.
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
    } else if (n >= 30 && n <= 37) {
      pen.foreground = PcOfAnsi(n - 30);
    } else if (n >= 90 && n <= 97) {
      pen.foreground = PcOfAnsi(n - 90 + 8);
    } else if (n >= 40 && n <= 47) {
      pen.background = PcOfAnsi(n - 40);
    } else if (n >= 100 && n <= 107) {
      pen.background = PcOfAnsi(n - 100 + 8);
    } else if ((n == 38 || n == 48) && i + 2 < numbers.size() && numbers[i + 1] == 5) {
      const int index = numbers[i + 2];
      (n == 38 ? pen.foreground : pen.background) = index < 16 ? PcOfAnsi(index) : -2;
      i += 2;
    } else if ((n == 38 || n == 48) && i + 4 < numbers.size() && numbers[i + 1] == 2) {
      (n == 38 ? pen.foreground : pen.background) = -2;  // a true colour: none of the sixteen
      i += 4;
    }
  }
}

// One tmux client command against the test's own server; its standard output.
std::string Tmux(const std::string& socket, const std::vector<std::string>& words) {
  std::vector<std::string> argv = {"tmux", "-u", "-f", "/dev/null", "-L", socket};
  argv.insert(argv.end(), words.begin(), words.end());
  // The pane inherits the server's environment: UTF-8, a plain shell, none
  // of the tests' own colour wishes and nothing of a tmux they run inside.
  return RunProgram(argv, {"TMUX", "TMUX_PANE", "NO_COLOR", "LC_ALL", "LC_CTYPE", "LANG=C.UTF-8", "SHELL=/bin/sh"})
      .out;
}

// Kills the test's tmux server however the test leaves, and its socket.
struct TmuxServer {
  std::string socket;
  std::string socket_path;
  ~TmuxServer() {
    Tmux(socket, {"kill-server"});
    if (!socket_path.empty()) unlink(socket_path.c_str());
  }
};

}  // namespace

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "uploads-view-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary directory";
  path = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string ScratchDir::operator/(std::string_view name) const { return path + "/" + std::string(name); }

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string DataFile(std::string_view name) { return std::string(UPLOADS_VIEW_DATA) + "/" + std::string(name); }

std::string ViewBinary() {
  const char* env = std::getenv("UPLOADS_VIEW_BINARY");
  return env != nullptr && *env != '\0' ? env : UPLOADS_VIEW_BINARY;
}

std::string FindOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path != nullptr ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + std::string(program);
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

RunResult RunProgram(const std::vector<std::string>& argv_words, const std::vector<std::string>& env,
                     std::string_view input, const std::string& stdout_file,
                     const std::vector<ChildLimit>& limits) {
  std::vector<std::string> words = argv_words;
  std::vector<std::string> env_words = Environment(env);
  std::vector<char*> argv = Pointers(words);
  std::vector<char*> envp = Pointers(env_words);
  RunResult result;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0 || pipe2(err_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "no pipes";
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    dup2(in_pipe[0], STDIN_FILENO);
    if (stdout_file.empty()) {
      dup2(out_pipe[1], STDOUT_FILENO);
    } else {
      const int fd = open(stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(126);
      dup2(fd, STDOUT_FILENO);
    }
    dup2(err_pipe[1], STDERR_FILENO);
    signal(SIGPIPE, SIG_DFL);
    for (const ChildLimit& limit : limits) {
      const rlimit value{static_cast<rlim_t>(limit.value), static_cast<rlim_t>(limit.value)};
      if (setrlimit(limit.resource, &value) != 0) _exit(125);
    }
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  // Standard input is fed in the same loop that drains the outputs, so a
  // child that writes before it reads never stalls against this side.
  pollfd fds[3] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}, {in_pipe[1], POLLOUT, 0}};
  if (input.empty()) {
    close(in_pipe[1]);
    fds[2].fd = -1;
  }
  std::string* sinks[2] = {&result.out, &result.err};
  const double deadline = Now() + 120;
  bool timed_out = false;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    const double left = deadline - Now();
    if (left <= 0) {
      timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 3, static_cast<int>(left * 1000) + 1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[65536];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = (fds[2].revents & POLLOUT) != 0 ? write(fds[2].fd, input.data(), input.size()) : -1;
      if (n > 0) input.remove_prefix(static_cast<size_t>(n));
      if (n <= 0 || input.empty()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  for (const pollfd& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!timed_out && WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
  return result;
}

RunResult RunViewer(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    std::string_view input) {
  std::vector<std::string> argv = Words(std::getenv("UPLOADS_WRAPPER"));
  argv.push_back(ViewBinary());
  argv.insert(argv.end(), args.begin(), args.end());
  return RunProgram(argv, env, input);
}

const PaneCell& Pane::At(int column, int row) const {
  static const PaneCell kOff;
  if (column < 1 || column > kPaneColumns || row < 1 || row > kPaneRows) return kOff;
  return cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
}

std::string Pane::Row(int row) const {
  int last = kPaneColumns;
  while (last >= 1 && At(last, row).glyph == " ") --last;
  std::string text;
  for (int column = 1; column <= last; ++column) text += At(column, row).glyph;
  return text;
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
    if (row <= kPaneRows && column <= kPaneColumns) {
      PaneCell& cell = pane.cells[static_cast<size_t>(row - 1)][static_cast<size_t>(column - 1)];
      cell = pen;
      cell.glyph = std::string(capture.substr(i, length));
    }
    ++column;
    i += length;
  }
  return pane;
}

Pane ShowOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  Pane pane;
  if (FindOnPath("tmux").empty()) {
    ADD_FAILURE() << "tmux is not installed (Debian package tmux)";
    return pane;
  }
  static std::atomic<unsigned> counter{0};
  TmuxServer server{"uploads-view-" + std::to_string(getpid()) + "-" + std::to_string(counter++), ""};
  ScratchDir work;
  const std::string exit_file = work / "exit-code";
  const std::string done_title = server.socket + "-done";

  // The run, its exit code to a file (whole or not at all), END in the
  // colours left behind, then a pane title: once tmux shows that title it
  // has drawn everything written before.
  std::string command = "env";
  for (const std::string& change : env)
    command += change.find('=') == std::string::npos ? " -u " + Quoted(change) : " " + Quoted(change);
  for (const std::string& word : Words(std::getenv("UPLOADS_WRAPPER"))) command += ' ' + Quoted(word);
  command += ' ' + Quoted(ViewBinary());
  for (const std::string& arg : args) command += ' ' + Quoted(arg);
  command += "; echo $? > " + Quoted(exit_file + ".part") + "; mv " + Quoted(exit_file + ".part") + ' ' +
             Quoted(exit_file) + "; printf END; printf '\\033]2;%s\\033\\\\' " + Quoted(done_title) +
             "; exec sleep 900";

  Tmux(server.socket, {"set", "-g", "status", "off", ";", "new-session", "-d", "-s", "view", "-x", "80", "-y",
                       "25", "-c", work.path, command});
  server.socket_path = Trimmed(Tmux(server.socket, {"display", "-p", "#{socket_path}"}));
  const std::string size = Trimmed(Tmux(server.socket, {"display", "-p", "-t", "view", "#{pane_width}x#{pane_height}"}));
  if (size != "80x25") {
    ADD_FAILURE() << "tmux did not give an 80x25 pane: \"" << size << "\"";
    return pane;
  }
  // Generous: under valgrind, with the whole suite running at once.
  bool finished = false;
  for (const double deadline = Now() + 300; Now() < deadline && !finished; Pause())
    finished = access(exit_file.c_str(), F_OK) == 0;
  if (!finished) {
    ADD_FAILURE() << "the run did not end in time";
    return pane;
  }
  bool drawn = false;
  for (const double deadline = Now() + 30; Now() < deadline && !drawn; Pause())
    drawn = Trimmed(Tmux(server.socket, {"display", "-p", "-t", "view", "#{pane_title}"})) == done_title;
  EXPECT_TRUE(drawn) << "the terminal did not catch up with the run's output";
  pane = ParsePane(Tmux(server.socket, {"capture-pane", "-p", "-e", "-t", "view"}));
  pane.exit_code = std::atoi(Trimmed(ReadBytes(exit_file)).c_str());
  return pane;
}

uint32_t Picture::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
  const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  return (uint32_t{rgb[at]} << 16) | (uint32_t{rgb[at + 1]} << 8) | uint32_t{rgb[at + 2]};
}

Picture ReadPng(const std::string& png, const std::string& scratch) {
  Picture picture;
  if (FindOnPath("python3").empty()) {
    ADD_FAILURE() << "python3 is not installed (Debian package python3)";
    return picture;
  }
  const std::string ppm = scratch + "/picture.ppm";
  const RunResult run = RunProgram({"python3", UPLOADS_VIEW_PNG_TO_PPM, png}, {}, {}, ppm);
  if (run.exit_code != 0) {
    ADD_FAILURE() << "png_to_ppm.py failed: " << run.err;
    return picture;
  }
  std::istringstream in(ReadBytes(ppm));
  std::string magic;
  int depth = 0;
  in >> magic >> picture.width >> picture.height >> depth;
  in.get();
  if (magic != "P6" || depth != 255 || picture.width <= 0 || picture.height <= 0) {
    ADD_FAILURE() << "png_to_ppm.py gave no picture";
    return {};
  }
  picture.rgb.resize(static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3);
  in.read(reinterpret_cast<char*>(picture.rgb.data()), static_cast<std::streamsize>(picture.rgb.size()));
  if (!in) {
    ADD_FAILURE() << "the picture is cut short";
    return {};
  }
  return picture;
}
