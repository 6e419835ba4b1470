// What the POSIX layer tells its signal handler, so that an interrupt, a
// termination, a hangup or a quit can clean up before the run ends by it.
// Only plain stores: the handler may run between any two instructions.
#pragma once

namespace platform::posix {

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
