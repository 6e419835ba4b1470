// What the viewer asks of the system about its standard output: what it is,
// as far as colours go, and that it take the bytes as they are written. One
// implementation per platform, chosen in CMake.
#pragma once

// What standard output is, for the form the viewer picks when no option says.
enum class StdoutKind {
  kNoTerminal,      // a file, a pipe, a device, or a console that refused virtual-terminal sequences
  kTerminal,        // a POSIX terminal: TERM says whether it shows colours
  kColourConsole,   // a Windows console with virtual-terminal processing on: colours, whatever TERM says
};

// Asks what standard output is. On Windows the question also readies a
// console for UTF-8 and ANSI sequences.
StdoutKind AskStdout();
// Standard output writes every byte as it is: no line end becomes CR LF, so
// a pipe and a terminal get what the page of --output gets.
void StdoutAsWritten();
