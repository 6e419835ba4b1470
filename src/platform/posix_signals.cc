// The signals of an unattended run. A file-size limit and a reader of standard
// output that has gone must fail a write, not kill the run. An interrupt,
// termination, hangup or quit erases the unfinished list and restores the
// terminal, then ends the run by that very signal, so the scheduler sees why.
// The handler uses only calls that are safe in a signal handler, and only
// what was stored for it beforehand.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/posix_signals.h"

namespace platform {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The terminal's default colour, and the cursor on a line of its own.
constexpr char kRestoreTerminal[] = "\x1b[39m\r\n";
// A directory entry's name is at most 255 bytes.
constexpr size_t kNameRoom = 256;

volatile sig_atomic_t temporary_dir = -1;  // -1: no unfinished list
char temporary_name[kNameRoom];
volatile sig_atomic_t terminal_fd = -1;

void OnEndingSignal(int signal) {
  const int saved_errno = errno;
  const posix::Calls& sys = posix::ActiveCalls();
  if (temporary_dir >= 0) sys.unlinkat(temporary_dir, temporary_name, 0);
  if (terminal_fd >= 0) sys.write(terminal_fd, kRestoreTerminal, sizeof kRestoreTerminal - 1);
  // Ended by the signal itself: its default action, delivered as soon as it
  // is no longer blocked, which it is while this handler runs.
  struct sigaction by_default {};
  by_default.sa_handler = SIG_DFL;
  sigemptyset(&by_default.sa_mask);
  sys.sigaction(signal, &by_default, nullptr);
  sys.kill(sys.getpid(), signal);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, signal);
  sys.sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  errno = saved_errno;
}

}  // namespace

namespace posix {

void GuardTemporary(int dir, const char* name) {
  temporary_dir = -1;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  const size_t length = std::strlen(name);
  if (length >= kNameRoom || dir < 0) return;
  std::memcpy(temporary_name, name, length + 1);
  // The name is complete before the handler may look at it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  temporary_dir = dir;
}

void ReleaseTemporary() { temporary_dir = -1; }

void GuardTerminal(int fd) { terminal_fd = fd; }

void ReleaseTerminal() { terminal_fd = -1; }

}  // namespace posix

void GuardSignals() {
  const posix::Calls& sys = posix::ActiveCalls();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sys.sigaction(SIGXFSZ, &ignore, nullptr);
  sys.sigaction(SIGPIPE, &ignore, nullptr);

  struct sigaction guard {};
  guard.sa_handler = OnEndingSignal;
  sigemptyset(&guard.sa_mask);
  for (int signal : kEndingSignals) sigaddset(&guard.sa_mask, signal);
  for (int signal : kEndingSignals) {
    // A signal the scheduler started the run ignoring stays ignored, as
    // for a job started in the background or under nohup.
    struct sigaction old {};
    if (sys.sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sys.sigaction(signal, &guard, nullptr);
  }
}

}  // namespace platform
