// uploads-view: shows the board's display files as a caller sees them.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "view/options.h"
#include "view/render.h"
#include "view/terminal.h"

namespace {

// Set by a signal that ends the run while colours are on the terminal.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void OnStopSignal(int signal) { stop_signal = signal; }

void Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// The whole file, or the system's reason why not.
bool ReadWhole(const std::string& name, std::string& bytes, std::string& reason) {
  std::FILE* file = name == "-" ? stdin : std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  char buffer[65536];
  for (;;) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    bytes.append(buffer, got);
    if (got < sizeof buffer) break;
  }
  const bool failed = std::ferror(file) != 0;
  if (failed) reason = std::strerror(errno);
  if (file != stdin) std::fclose(file);
  return !failed;
}

// Writes the ANSI form a row at a time; every row leaves the terminal's own
// colours in force, so a run stopped between rows leaves them too.
void WriteAnsiRows(std::string_view text) {
  // Only while writing: reading standard input must still stop at once.
  for (int signal : {SIGINT, SIGTERM}) std::signal(signal, OnStopSignal);
  while (!text.empty() && stop_signal == 0) {
    const size_t end = text.find('\n');
    const size_t length = end == std::string_view::npos ? text.size() : end + 1;
    Write(text.substr(0, length));
    text.remove_prefix(length);
  }
  for (int signal : {SIGINT, SIGTERM}) std::signal(signal, SIG_DFL);
  if (stop_signal != 0) {
    Write("\x1b[0m");
    std::fflush(stdout);
    std::raise(stop_signal);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ViewCommand command = ParseViewCommand(args);
  if (!command.error.empty()) {
    std::fprintf(stderr, "uploads-view: %s\nTry 'uploads-view --help' for more information.\n",
                 command.error.c_str());
    return 2;
  }
  if (command.help || command.version) {
    Write(command.help ? HelpText() : VersionText());
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }

  const ViewForm form =
      command.form.value_or(DefaultForm(StdoutIsTerminal(), std::getenv("NO_COLOR"), std::getenv("TERM")));

  int status = 0;
  std::vector<std::string> pres;
  std::string title;
  for (const std::string& name : command.files) {
    std::string bytes;
    std::string reason;
    if (!ReadWhole(name, bytes, reason)) {
      // What was shown so far comes first, so the message stands after it.
      std::fflush(stdout);
      std::fprintf(stderr, "uploads-view: %s: %s\n", name.c_str(), reason.c_str());
      status = 1;
      continue;
    }
    if (form == ViewForm::kAnsi) {
      WriteAnsiRows(RenderAnsi(bytes));
    } else if (form == ViewForm::kPlain) {
      Write(RenderPlain(bytes));
    } else {
      pres.push_back(RenderHtmlPre(bytes));
      title += (title.empty() ? "" : ", ") + name;
    }
  }
  if (form == ViewForm::kHtml) Write(HtmlPage(title, pres));
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "uploads-view: standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return status;
}
