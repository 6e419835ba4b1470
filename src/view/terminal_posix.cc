#include "view/terminal.h"

#include <unistd.h>

StdoutKind AskStdout() { return isatty(STDOUT_FILENO) == 1 ? StdoutKind::kTerminal : StdoutKind::kNoTerminal; }

// A POSIX stream changes no byte.
void StdoutAsWritten() {}
