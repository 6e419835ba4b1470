// uploads: writes the board's display file of today's uploads to one conference.
#include <string>
#include <vector>

#include "run/run.h"

int main(int argc, char** argv) {
  Console console;
  platform::OpenTerminal(console.terminal);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const Ending end = RunUploads(args, console);
  if (end.runtime_error) ReportRuntimeError(console, end);
  platform::FinishTerminal(console.terminal, console.screen);
  return end.exit_code;
}
