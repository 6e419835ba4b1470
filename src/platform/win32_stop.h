// What the Windows layer tells its handler of Ctrl+C, Ctrl+Break and the
// closing of the console window, which the system runs on a thread of its
// own. The handler takes the stop lock that StopsHeld holds, and keeps it.
#pragma once

#include <windows.h>

namespace platform {

struct File;

namespace win32 {

// The status screen is drawn on this console: a stop gives it back this text
// attribute and ends the line.
void GuardConsole(HANDLE console, WORD attribute);
// The console is closed or restored already.
void ReleaseConsole();
// Makes room for one more replacement to guard, before the stops are held:
// the guard itself must not allocate, since the handler waits on the lock.
void PrepareGuard();
// The replacement is being written: a stop erases it. With the stops held,
// room prepared.
void GuardReplacement(File* file);
// The replacement is in place or gone: nothing to erase. With the stops held.
void ReleaseReplacement(File* file);

}  // namespace win32
}  // namespace platform
