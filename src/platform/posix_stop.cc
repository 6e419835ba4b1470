// The signals of an unattended run. A file-size limit and a reader of standard
// output that has gone must fail a write, not kill the run. An interrupt,
// termination, hangup or quit erases the unfinished lists and the run's lock
// files and restores the terminal, then ends the run by that very signal, so
// the scheduler sees why.
// The handler uses only calls that are safe in a signal handler, and only
// what was stored for it beforehand.
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <new>

#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/posix_stop.h"

namespace platform {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The terminal's default colour, and the cursor on a line of its own.
constexpr char kRestoreTerminal[] = "\x1b[39m\r\n";
// A directory entry's name is at most 255 bytes.
constexpr size_t kNameRoom = 256;

// The unfinished lists and lock files, a slot each: the first few in place,
// more on the heap, grown before a name is guarded and copied only while the
// ending signals are held, so the handler never sees a slot half copied.
struct Slot {
  volatile sig_atomic_t dir = -1;  // -1: a free slot
  char name[kNameRoom];
};
constexpr size_t kSlotsInPlace = 16;
Slot slots_in_place[kSlotsInPlace];
Slot* volatile slots = slots_in_place;
volatile size_t slot_count = kSlotsInPlace;
volatile sig_atomic_t terminal_fd = -1;

sigset_t EndingSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

// Doubles the slots; false when memory cannot be had.
bool MoreSlots() {
  const size_t count = slot_count;
  Slot* grown = new (std::nothrow) Slot[count * 2];
  if (grown == nullptr) return false;
  Slot* before = nullptr;
  {
    const StopsHeld held;
    for (size_t i = 0; i < count; ++i) {
      grown[i].dir = slots[i].dir;
      std::memcpy(grown[i].name, slots[i].name, kNameRoom);
    }
    before = slots;
    slots = grown;
    slot_count = count * 2;
  }
  if (before != slots_in_place) delete[] before;
  return true;
}

// The first free slot, or slot_count.
size_t FreeSlot() {
  size_t at = 0;
  while (at < slot_count && slots[at].dir >= 0) ++at;
  return at;
}

void OnEndingSignal(int signal) {
  const int saved_errno = errno;
  const posix::Calls& sys = posix::ActiveCalls();
  for (size_t i = 0; i < slot_count; ++i)
    if (slots[i].dir >= 0) sys.unlinkat(slots[i].dir, slots[i].name, 0);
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

bool PrepareGuard() { return FreeSlot() < slot_count || MoreSlots(); }

int GuardTemporary(int dir, const char* name) {
  const size_t length = std::strlen(name);
  if (length >= kNameRoom || dir < 0) return -1;
  const size_t at = FreeSlot();
  if (at == slot_count) return -1;
  Slot& slot = slots[at];
  std::memcpy(slot.name, name, length + 1);
  // The name is complete before the handler may look at it.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  slot.dir = dir;
  return static_cast<int>(at);
}

void ReleaseTemporary(int slot) {
  if (slot >= 0 && static_cast<size_t>(slot) < slot_count) slots[slot].dir = -1;
}

void GuardTerminal(int fd) { terminal_fd = fd; }

void ReleaseTerminal() { terminal_fd = -1; }

}  // namespace posix

StopsHeld::StopsHeld() {
  const sigset_t ending = EndingSignals();
  sigset_t old;
  if (posix::ActiveCalls().sigprocmask(SIG_BLOCK, &ending, &old) != 0) return;
  // Bit 0: held; bit 1 + i: ending signal i was not held before, so it is let go after.
  held_ = 1;
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    if (sigismember(&old, kEndingSignals[i]) == 0) held_ |= 2u << i;
}

StopsHeld::~StopsHeld() {
  if (held_ == 0) return;
  sigset_t release;
  sigemptyset(&release);
  for (size_t i = 0; i < std::size(kEndingSignals); ++i)
    if ((held_ & (2u << i)) != 0) sigaddset(&release, kEndingSignals[i]);
  // A signal that came meanwhile arrives now.
  posix::ActiveCalls().sigprocmask(SIG_UNBLOCK, &release, nullptr);
}

void GuardSignals() {
  const posix::Calls& sys = posix::ActiveCalls();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sys.sigaction(SIGXFSZ, &ignore, nullptr);
  sys.sigaction(SIGPIPE, &ignore, nullptr);
  GuardStops();
}

void GuardStops() {
  const posix::Calls& sys = posix::ActiveCalls();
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
