#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "view/terminal.h"

// A console shows the viewer's UTF-8 and ANSI colours once it is asked to:
// virtual-terminal processing on, and UTF-8 as its output code page. A
// console that cannot do that gets the plain form.
bool StdoutIsTerminal() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || out == nullptr || !GetConsoleMode(out, &mode)) return false;
  SetConsoleOutputCP(CP_UTF8);
  return SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING | ENABLE_PROCESSED_OUTPUT) != 0;
}

// The C runtime's text mode would write LF as CR LF; a console moves to the
// start of the next line on LF alone.
void StdoutAsWritten() { _setmode(_fileno(stdout), _O_BINARY); }
