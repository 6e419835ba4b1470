// uploads-view: shows the board's display files as a caller sees them.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "view/options.h"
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

// Where the rendered text goes: standard output, or the page of --output,
// written through the platform layer's replacement.
struct Sink {
  std::FILE* file = nullptr;       // standard output, when there is no page
  platform::File* page = nullptr;  // the page's replacement, while it is written
  bool terminal_rows = false;      // ANSI rows to standard output: a stop leaves the colours reset
  bool failed = false;             // a write failed; nothing more is written
  std::string reason;              // the system's reason for that
  std::string rows;                // ANSI text after the last whole row, waiting for the rest of it
};

bool WriteToSink(Sink& sink, std::string_view text) {
  if (sink.failed || text.empty()) return !sink.failed;
  if (sink.page != nullptr) {
    if (const platform::DosError err = platform::Write(*sink.page, text.data(), text.size()); err != platform::kOk) {
      sink.failed = true;
      sink.reason = platform::Text(err);
    }
  } else if (std::fwrite(text.data(), 1, text.size(), sink.file) != text.size()) {
    sink.failed = true;
    sink.reason = std::strerror(errno);
  }
  return !sink.failed;
}

// Writes the ANSI form whole rows at a time, the stops held while a row goes
// out: every row leaves the terminal's own colours in force, so a run
// stopped between rows leaves them too. The start of a row waits for its
// end, unless it grows beyond a block or the file ends.
void WriteAnsiRows(Sink& sink, std::string_view text, bool last) {
  sink.rows.append(text);
  const size_t end = sink.rows.rfind('\n');
  size_t length = end == std::string::npos ? 0 : end + 1;
  if (last || sink.rows.size() - length > kViewBlockSize) length = sink.rows.size();
  if (length == 0) return;
  {
    const platform::StopsHeld held;
    WriteToSink(sink, std::string_view(sink.rows).substr(0, length));
    std::fflush(sink.file);
  }
  sink.rows.erase(0, length);
}

void Emit(Sink& sink, std::string_view text, bool last = false) {
  if (sink.terminal_rows) {
    WriteAnsiRows(sink, text, last);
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
bool ShowFile(std::FILE* file, ViewForm form, ViewGlyphs glyphs, Sink& sink, std::string& block, std::string& text,
              std::string& reason) {
  ViewRender render = StartRender(form, glyphs);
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
    Emit(sink, text, true);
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
      if (file == nullptr || !ShowFile(file, form, command.glyphs, sink, block, text, reason)) {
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
    if (!sink.failed && !ShowFile(file, form, command.glyphs, sink, block, text, reason)) {
      Complain(name, reason);
      status = 1;
    }
    CloseInput(file);
  }
  WriteToSink(sink, HtmlPageTail());
  return status;
}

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
  // Asked even when an option chose the form: on Windows the question also
  // readies a console for UTF-8 and ANSI sequences. The bytes written are
  // the same whatever the output is.
  const StdoutKind kind = to_file ? StdoutKind::kNoTerminal : AskStdout();
  const ViewForm form = command.form.value_or(DefaultForm(kind, std::getenv("NO_COLOR"), std::getenv("TERM")));

  if (!to_file) {
    StdoutAsWritten();
    // A stop waits for the row being written (on Windows too).
    platform::GuardStops();
    // Every block's text goes out in one write, not cut at stdio's buffer.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    Sink sink;
    sink.file = stdout;
    sink.terminal_rows = form == ViewForm::kAnsi;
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

  // A file-size limit fails a write; a stop removes the page's temporary.
  platform::GuardSignals();
  const platform::DiskHandle disk = platform::NewDisk();
  platform::FileHandle page;
  if (const platform::DosError err =
          platform::CreateReplacement(*disk, command.output, page, platform::Permissions::kAsTheOldFile);
      err != platform::kOk) {
    Complain(command.output, std::string(platform::Text(err)));
    return 1;
  }
  Sink sink;
  sink.page = page.get();
  const int status = Show(command, form, sink);
  if (sink.failed) {
    page.reset();
    Complain(command.output, sink.reason);
    return 1;
  }
  if (status != 0) {
    // A page without one of its files is no page to put up.
    page.reset();
    Complain(command.output, "left as it was");
    return status;
  }
  platform::DosError err = platform::SealReplacement(page);
  if (err == platform::kOk) err = platform::PlaceReplacement(page);
  if (err != platform::kOk) {
    Complain(command.output, std::string(platform::Text(err)));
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
