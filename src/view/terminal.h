// The one question the viewer asks the system: is its output a terminal.
// One implementation per platform, chosen in CMake.
#pragma once

// True when standard output is a terminal.
bool StdoutIsTerminal();
