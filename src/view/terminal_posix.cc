#include "view/terminal.h"

#include <unistd.h>

// Asks isatty about standard output; a redirected stream gives false.
bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }
