// The status screen on POSIX: drawn with ANSI sequences on the controlling
// terminal (/dev/tty), never on standard output; nothing at all without one.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "screen/ansi.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/posix_process.h"
#include "platform/posix_stop.h"

namespace platform {

struct Display {
  // How the display draws, chosen once when it is opened.
  void (*draw)(Display& display, const Screen& screen) = nullptr;
  void (*finish)(Display& display, const Screen& screen) = nullptr;
  bool reports = true;  // a failure's lines go to standard error: nobody sees the screen
  int fd = -1;  // the terminal
  AnsiState state;
  bool finished = false;  // the last drawing has given the terminal its colours back
};

namespace {

using posix::Sys;
using posix::WriteAll;

void DrawNothing(Display&, const Screen&) {}

// True when standard error is the journal's stream: JOURNAL_STREAM names its
// device and inode, and a child that writes elsewhere inherits a stale one.
bool StandardErrorIsJournal() {
  const char* stream = std::getenv("JOURNAL_STREAM");
  if (stream == nullptr || *stream == '\0') return false;
  char* colon = nullptr;
  errno = 0;
  const unsigned long long device = std::strtoull(stream, &colon, 10);
  if (errno != 0 || colon == stream || *colon != ':') return false;
  char* end = nullptr;
  const unsigned long long inode = std::strtoull(colon + 1, &end, 10);
  if (errno != 0 || end == colon + 1 || *end != '\0') return false;
  struct stat err {};
  return Sys().fstat(STDERR_FILENO, &err) == 0 && err.st_dev == device && err.st_ino == inode;
}

// A terminal without cursor addressing (TERM=dumb or none): the text once, at the end.
void FinishPlain(Display& d, const Screen& screen) { WriteAll(d.fd, TextRows(screen)); }

// A TERM that cannot address the cursor.
bool PlainTerminal() {
  const char* term = std::getenv("TERM");
  return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

void DrawAnsi(Display& d, const Screen& screen) { WriteAll(d.fd, RenderChanges(screen, d.state)); }

void FinishAnsi(Display& d, const Screen& screen) {
  std::string out = RenderChanges(screen, d.state);
  out += RenderFinish(screen, d.state);
  WriteAll(d.fd, out);
  d.finished = true;
  posix::ReleaseTerminal();
}

// The device number of the process's controlling terminal (the seventh field
// of /proc/self/stat, Linux only, after the command name in parentheses); 0 for none.
unsigned long long ControllingTerminal() {
  const std::string stat = posix::ReadProcFile("/proc/self/stat");
  size_t at = stat.rfind(')');
  if (at == std::string::npos) return 0;
  for (int field = 2; field < 7 && at != std::string::npos; ++field) at = stat.find(' ', at + 1);
  return at == std::string::npos ? 0 : std::strtoull(stat.c_str() + at + 1, nullptr, 10);
}

}  // namespace

void DisplayDeleter::operator()(Display* display) const {
  if (display->fd >= 0) {
    // A run cut short (out of memory) still leaves the terminal as it was.
    if (!display->finished && display->draw == DrawAnsi)
      WriteAll(display->fd, display->state.colours ? "\x1b[39m\r\n" : "\r\n");
    posix::ReleaseTerminal();
    Sys().close(display->fd);
  }
  delete display;
}

DisplayHandle NullDisplay() {
  DisplayHandle display(new Display);
  display->draw = DrawNothing;
  display->finish = DrawNothing;
  return display;
}

DisplayHandle OpenDisplay() {
  DisplayHandle display = NullDisplay();
  // A run started in the background must not be stopped for drawing.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  Sys().sigaction(SIGTTOU, &ignore, nullptr);
  const int fd = Sys().openat(AT_FDCWD, "/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC, 0);
  if (fd < 0) return display;
  display->fd = fd;
  display->reports = false;
  if (PlainTerminal()) {
    display->finish = FinishPlain;
    return display;
  }
  const char* no_colour = std::getenv("NO_COLOR");
  display->state.colours = no_colour == nullptr || *no_colour == '\0';
  posix::GuardTerminal(fd);
  display->draw = DrawAnsi;
  display->finish = FinishAnsi;
  return display;
}

void Draw(Display& display, const Screen& screen) { display.draw(display, screen); }

void Finish(Display& display, const Screen& screen) { display.finish(display, screen); }

// Nobody sees the screen: a failure's lines go where a scheduler looks, the
// journal reading each one's priority from its "<N>".
void ReportFailure(Display& display, const std::vector<ReportLine>& lines) {
  if (!display.reports) return;
  const bool journal = StandardErrorIsJournal();
  std::string text;
  for (const ReportLine& line : lines) {
    if (journal) text += "<" + std::to_string(line.priority) + ">";
    text += line.text;
    text += '\n';
  }
  WriteAll(STDERR_FILENO, text);
}

bool ShowsStandardOutput(const Display& display) {
  // The plain terminal shows the model only at the end, not where the line went.
  if (display.fd < 0 || display.draw != DrawAnsi) return false;
  // The display is the controlling terminal (/dev/tty); standard output is
  // that very terminal when its device is the one the kernel names as the
  // process's terminal.
  struct stat out {};
  if (Sys().fstat(STDOUT_FILENO, &out) != 0 || !S_ISCHR(out.st_mode)) return false;
  const unsigned long long tty = ControllingTerminal();
  const unsigned major = (tty >> 8) & 0xFFF, minor = (tty & 0xFF) | ((tty >> 12) & 0xFFF00);
  return tty != 0 && major == major(out.st_rdev) && minor == minor(out.st_rdev);
}

}  // namespace platform
