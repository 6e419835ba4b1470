#include "view/terminal.h"

#include <unistd.h>

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

// A POSIX stream changes no byte.
void StdoutAsWritten() {}
