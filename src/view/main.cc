// uploads-view: shows the board's display files as a caller sees them.
#include <sys/stat.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "view/options.h"
#include "view/output.h"
#include "view/render.h"
#include "view/terminal.h"

namespace {

// The exit status of a run that ran out of memory.
constexpr int kOutOfMemory = 3;

// Memory kept for the way out when the rest runs out: the C++ runtime
// needs some to throw std::bad_alloc, and its own reserve for that may be
// missing when memory was short from the start.
constexpr size_t kReserveSize = 64 * 1024;
void* reserve = nullptr;

// Called by operator new when it finds no memory: the reserve goes, so the
// retry or the exception that follows finds room.
void ReleaseReserve() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);
}

// Set by a signal that ends the run while colours are on the terminal.
volatile std::sig_atomic_t stop_signal = 0;

extern "C" void OnStopSignal(int signal) { stop_signal = signal; }

// Where the rendered text goes: standard output or the file of --output.
struct Sink {
  std::FILE* file = nullptr;
  bool terminal_rows = false;  // ANSI rows to standard output: a stop leaves the colours reset
  bool failed = false;         // a write failed; nothing more is written
  std::string reason;          // the system's reason for that
};

bool WriteToSink(Sink& sink, std::string_view text) {
  if (sink.failed || text.empty()) return !sink.failed;
  if (std::fwrite(text.data(), 1, text.size(), sink.file) != text.size()) {
    sink.failed = true;
    sink.reason = std::strerror(errno);
  }
  return !sink.failed;
}

// Writes the ANSI form a row at a time; every row leaves the terminal's own
// colours in force, so a run stopped between rows leaves them too.
void WriteAnsiRows(Sink& sink, std::string_view text) {
  // Only while writing: reading standard input must still stop at once.
  for (int signal : {SIGINT, SIGTERM}) std::signal(signal, OnStopSignal);
  while (!text.empty() && stop_signal == 0) {
    const size_t end = text.find('\n');
    const size_t length = end == std::string_view::npos ? text.size() : end + 1;
    WriteToSink(sink, text.substr(0, length));
    text.remove_prefix(length);
  }
  for (int signal : {SIGINT, SIGTERM}) std::signal(signal, SIG_DFL);
  if (stop_signal != 0) {
    WriteToSink(sink, "\x1b[0m");
    std::fflush(sink.file);
    std::raise(stop_signal);
  }
}

void Emit(Sink& sink, std::string_view text) {
  if (sink.terminal_rows) {
    WriteAnsiRows(sink, text);
  } else {
    WriteToSink(sink, text);
  }
}

// The file opened for reading, or null with the system's reason. A
// directory is refused here, where fopen would take it.
std::FILE* OpenInput(const std::string& name, std::string& reason) {
  if (name == "-") return stdin;
  std::FILE* file = std::fopen(name.c_str(), "rb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return nullptr;
  }
  struct stat status {};
  if (fstat(fileno(file), &status) == 0 && S_ISDIR(status.st_mode)) {
    std::fclose(file);
    reason = std::strerror(EISDIR);
    return nullptr;
  }
  return file;
}

void CloseInput(std::FILE* file) {
  if (file != stdin) std::fclose(file);
}

// Reads and shows one file a block at a time. False, with the system's
// reason, when it cannot be read to its end; what was read is still shown,
// ended as a whole file is.
bool ShowFile(std::FILE* file, ViewForm form, Sink& sink, std::string& block, std::string& text,
              std::string& reason) {
  ViewRender render = StartRender(form);
  bool any = false;
  bool failed = false;
  for (;;) {
    const size_t got = std::fread(block.data(), 1, block.size(), file);
    if (got < block.size() && std::ferror(file) != 0) {
      failed = true;
      reason = std::strerror(errno);
    }
    if (got > 0) {
      any = true;
      text.clear();
      RenderBlock(render, std::string_view(block.data(), got), text);
      Emit(sink, text);
    }
    if (got < block.size() || sink.failed) break;
  }
  if (!failed || any) {
    text.clear();
    EndRender(render, text);
    Emit(sink, text);
  }
  return !failed;
}

void Complain(const std::string& name, const std::string& reason) {
  // What was shown so far comes first, so the message stands after it.
  std::fflush(stdout);
  std::fprintf(stderr, "uploads-view: %s: %s\n", name.c_str(), reason.c_str());
}

// Shows the files; the exit status of the run.
int Show(const ViewCommand& command, ViewForm form, Sink& sink) {
  std::string block(kViewBlockSize, '\0');
  std::string text;
  std::string reason;
  int status = 0;
  if (form != ViewForm::kHtml) {
    for (const std::string& name : command.files) {
      std::FILE* file = OpenInput(name, reason);
      if (file == nullptr || !ShowFile(file, form, sink, block, text, reason)) {
        Complain(name, reason);
        status = 1;
      }
      if (file != nullptr) CloseInput(file);
      if (sink.failed) break;
    }
    return status;
  }
  // The title comes first and names the files that are shown: all are
  // opened before the page starts.
  std::vector<std::pair<std::string, std::FILE*>> opened;
  std::string title;
  for (const std::string& name : command.files) {
    std::FILE* file = OpenInput(name, reason);
    if (file == nullptr) {
      Complain(name, reason);
      status = 1;
      continue;
    }
    opened.emplace_back(name, file);
    if (!title.empty()) title += ", ";
    title += TitleName(name);
  }
  WriteToSink(sink, HtmlPageHead(title));
  for (const auto& [name, file] : opened) {
    if (!sink.failed && !ShowFile(file, form, sink, block, text, reason)) {
      Complain(name, reason);
      status = 1;
    }
    CloseInput(file);
  }
  WriteToSink(sink, HtmlPageTail());
  return status;
}

// Removes the temporary of --output unless it was committed, also when the
// run ends by an exception.
struct OutputGuard {
  ViewOutput& output;
  ~OutputGuard() { DiscardOutput(output); }
};

int Run(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ViewCommand command = ParseViewCommand(args);
  if (!command.error.empty()) {
    std::fprintf(stderr, "uploads-view: %s\nTry 'uploads-view --help' for more information.\n",
                 command.error.c_str());
    return 2;
  }
  if (command.help || command.version) {
    const std::string text = command.help ? HelpText() : VersionText();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 && std::ferror(stdout) == 0 ? 0 : 1;
  }

  const bool to_file = !command.output.empty();
  const ViewForm form = command.form.value_or(
      DefaultForm(!to_file && StdoutIsTerminal(), std::getenv("NO_COLOR"), std::getenv("TERM")));

  if (!to_file) {
    Sink sink{stdout, form == ViewForm::kAnsi, false, {}};
    const int status = Show(command, form, sink);
    if (!sink.failed && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) {
      sink.failed = true;
      sink.reason = std::strerror(errno);
    }
    if (sink.failed) {
      std::fprintf(stderr, "uploads-view: standard output: %s\n", sink.reason.c_str());
      return 1;
    }
    return status;
  }

  IgnoreFileSizeSignal();
  ViewOutput output;
  std::string reason;
  if (!OpenOutput(command.output, output, reason)) {
    Complain(command.output, reason);
    return 1;
  }
  const OutputGuard guard{output};
  Sink sink{output.file, false, false, {}};
  const int status = Show(command, form, sink);
  if (sink.failed) {
    DiscardOutput(output);
    Complain(command.output, sink.reason);
    return 1;
  }
  if (status != 0) {
    // A page without one of its files is no page to put up.
    DiscardOutput(output);
    Complain(command.output, "left as it was");
    return status;
  }
  if (!CommitOutput(output, reason)) {
    Complain(command.output, reason);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  reserve = std::malloc(kReserveSize);
  if (reserve == nullptr) {
    std::fputs("uploads-view: out of memory\n", stderr);
    return kOutOfMemory;
  }
  std::set_new_handler(ReleaseReserve);
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    std::fputs("uploads-view: out of memory\n", stderr);
    return kOutOfMemory;
  }
}
