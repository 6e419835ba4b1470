// uploads: writes the board's display file of today's uploads to one conference.
#include <string>
#include <vector>

#include "run/run.h"

int main(int argc, char** argv) {
  Console console;
  console.display = platform::OpenDisplay();
  const std::vector<std::string> args = platform::Arguments(argc, argv);
  const Ending end = RunUploads(args, console);
  if (end.runtime_error) ReportRuntimeError(console, end);
  FinishConsole(console, end);
  return end.exit_code;
}
