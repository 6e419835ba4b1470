// What the POSIX layer tells its signal handler, so that an interrupt, a
// termination, a hangup or a quit can clean up before the run ends by it.
// Only plain stores: the handler may run between any two instructions.
#pragma once

namespace platform::posix {

// Makes room for one more guarded name, before the stops are held: the
// guard itself must not allocate. False when no memory can be had.
bool PrepareGuard();
// An unfinished list, or this run's lock file, now has this name in the
// directory `dir`: the handler erases it. With the stops held (StopsHeld).
// Returns the slot to release, or -1 when the name cannot be kept (too long,
// no room prepared), and the name is not guarded.
int GuardTemporary(int dir, const char* name);
// The name of that slot has taken its final name or is gone: nothing to
// erase. -1 is no slot.
void ReleaseTemporary(int slot);
// The status screen is drawn on this terminal: the handler gives it its
// default colour back and ends the line.
void GuardTerminal(int fd);
// The terminal is closed or restored already.
void ReleaseTerminal();

}  // namespace platform::posix
