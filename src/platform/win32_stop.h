// What the Windows layer tells its handler of Ctrl+C, Ctrl+Break and the
// closing of the console window, which the system runs on a thread of its own.
#pragma once

#include <windows.h>

namespace platform::win32 {

// The status screen is drawn on this console: a stop gives it back this text
// attribute and ends the line.
void GuardConsole(HANDLE console, WORD attribute);
// The console is closed or restored already.
void ReleaseConsole();

}  // namespace platform::win32
