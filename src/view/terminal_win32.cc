#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "view/terminal.h"

// A console shows the viewer's UTF-8 and ANSI colours once it is asked to:
// virtual-terminal processing on, and UTF-8 as its output code page. No
// Windows console sets TERM, so the console's own answer decides: a console
// that refuses the mode, or does not keep it when asked back, gets the plain
// form.
StdoutKind AskStdout() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (out == INVALID_HANDLE_VALUE || out == nullptr || !GetConsoleMode(out, &mode)) return StdoutKind::kNoTerminal;
  SetConsoleOutputCP(CP_UTF8);
  if (!SetConsoleMode(out, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING | ENABLE_PROCESSED_OUTPUT) ||
      !GetConsoleMode(out, &mode) || (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) == 0)
    return StdoutKind::kNoTerminal;
  return StdoutKind::kColourConsole;
}

// The C runtime's text mode would write LF as CR LF; a console moves to the
// start of the next line on LF alone.
void StdoutAsWritten() { _setmode(_fileno(stdout), _O_BINARY); }
