// The status screen on POSIX: drawn with ANSI sequences on the controlling
// terminal (/dev/tty), never on standard output; nothing at all without one.
// Also the process: its arguments, free memory and standard output.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/ansi.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/posix_signals.h"

namespace platform {

struct Display {
  // How the display draws, chosen once when it is opened.
  void (*draw)(Display& display, const Screen& screen) = nullptr;
  void (*finish)(Display& display, const Screen& screen) = nullptr;
  int fd = -1;  // the terminal
  AnsiState state;
  bool finished = false;  // the last drawing has given the terminal its colours back
};

namespace {

const posix::Calls& Sys() { return posix::ActiveCalls(); }

void WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = Sys().write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text.remove_prefix(static_cast<size_t>(n));
  }
}

void DrawNothing(Display&, const Screen&) {}

void DrawAnsi(Display& d, const Screen& screen) { WriteAll(d.fd, RenderChanges(screen, d.state)); }

void FinishAnsi(Display& d, const Screen& screen) {
  std::string out = RenderChanges(screen, d.state);
  out += RenderFinish(screen, d.state);
  WriteAll(d.fd, out);
  d.finished = true;
  posix::ReleaseTerminal();
}

}  // namespace

void DisplayDeleter::operator()(Display* display) const {
  if (display->fd >= 0) {
    // A run cut short (out of memory) still leaves the terminal as it was.
    if (!display->finished) WriteAll(display->fd, "\x1b[39m\r\n");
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
  posix::GuardTerminal(fd);
  display->draw = DrawAnsi;
  display->finish = FinishAnsi;
  return display;
}

void Draw(Display& display, const Screen& screen) { display.draw(display, screen); }

void Finish(Display& display, const Screen& screen) { display.finish(display, screen); }

bool ShowsStandardOutput(const Display& display) {
  if (display.fd < 0) return false;
  struct stat out {}, tty {};
  if (Sys().fstat(STDOUT_FILENO, &out) != 0 || Sys().fstat(display.fd, &tty) != 0) return false;
  return S_ISCHR(out.st_mode) && S_ISCHR(tty.st_mode) && out.st_rdev == tty.st_rdev;
}

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

void WriteStdout(std::string_view text) { WriteAll(STDOUT_FILENO, text); }

uint64_t FreeMemory() {
  // MemAvailable of /proc/meminfo, in kB.
  const int fd = Sys().openat(AT_FDCWD, "/proc/meminfo", O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return 0;
  char text[4096];
  size_t used = 0;
  for (;;) {
    const ssize_t n = Sys().read(fd, text + used, sizeof text - 1 - used);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    used += static_cast<size_t>(n);
    if (used == sizeof text - 1) break;
  }
  Sys().close(fd);
  text[used] = '\0';
  const char* at = std::strstr(text, "MemAvailable:");
  if (at == nullptr) return 0;
  return std::strtoull(at + 13, nullptr, 10) * 1024;
}

}  // namespace platform
