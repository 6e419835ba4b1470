// What the viewer asks of the system about its standard output: is it a
// terminal, and that it take the bytes as they are written. One
// implementation per platform, chosen in CMake.
#pragma once

// True when standard output is a terminal.
bool StdoutIsTerminal();
// Standard output writes every byte as it is: no line end becomes CR LF, so
// a pipe and a terminal get what the page of --output gets.
void StdoutAsWritten();
