// What the Windows layer tells its handler of Ctrl+C, Ctrl+Break and the
// closing of the console window, which the system runs on a thread of its own.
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
// Keeps a stop waiting while the replacements change: the handler takes the
// same lock, and keeps it, since the process ends with it.
void LockStop();
// Lets a stop go on.
void UnlockStop();
// The replacement is being written: a stop erases it. With the stop locked.
void GuardReplacement(File* file);
// The replacement is in place or gone: nothing to erase. With the stop locked.
void ReleaseReplacement(File* file);

}  // namespace win32
}  // namespace platform
