// What the POSIX layer tells its signal handler, so that an interrupt, a
// termination, a hangup or a quit can clean up before the run ends by it.
// Only plain stores: the handler may run between any two instructions.
#pragma once

#include <signal.h>

namespace platform::posix {

// Holds the ending signals back until ReleaseEndingSignals, so that a name
// made in between is guarded before the handler can run; `old` is the mask
// to restore. False when the mask cannot be changed (nothing is held).
bool HoldEndingSignals(sigset_t& old);
// Restores the mask that HoldEndingSignals saved; a held signal arrives now.
void ReleaseEndingSignals(const sigset_t& old);

// An unfinished list now has this name in the directory `dir`: the handler
// erases it. Returns the slot to release, or -1 when the name cannot be kept
// (too long, no memory), and the name is not guarded.
int GuardTemporary(int dir, const char* name);
// The list of that slot has taken its final name or is gone: nothing to
// erase. -1 is no slot.
void ReleaseTemporary(int slot);
// The status screen is drawn on this terminal: the handler gives it its
// default colour back and ends the line.
void GuardTerminal(int fd);
// The terminal is closed or restored already.
void ReleaseTerminal();

}  // namespace platform::posix
