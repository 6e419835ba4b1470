// uploads: writes the board's display file of today's uploads to one conference.
#include <new>
#include <string>
#include <vector>

#include "run/run.h"

int main(int argc, char** argv) {
  platform::GuardSignals();
  bool reported = false;
  int exit_code = 0;
  try {
    Console console;
    console.display = platform::OpenDisplay();
    const std::vector<std::string> args = platform::Arguments(argc, argv);
    const Ending end = RunUploads(args, console);
    if (end.runtime_error) ReportRuntimeError(console, end);
    reported = true;
    exit_code = end.exit_code;
    FinishConsole(console);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the run's stages. The line is formatted in
    // place: there may be no memory for a string.
    if (!reported) {
      char buffer[48];
      platform::WriteStdout(RuntimeErrorText(RuntimeError(kHeapOverflow, site::kHeap), buffer));
      exit_code = kHeapOverflow;
    }
  }
  return exit_code;
}
