// uploads: writes the board's display file of today's uploads to one conference.
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "run/run.h"

namespace {

// Memory held back from the start, given back when the heap runs out: the
// failure itself needs a little to be thrown and reported. Taken with malloc,
// which fails with a null pointer: even the nothrow new throws inside.
constexpr size_t kReserveBytes = 32 * 1024;
void* reserve = nullptr;

void ReleaseReserve() {
  std::free(reserve);
  reserve = nullptr;
  std::set_new_handler(nullptr);  // the next failure throws
}

void ReportHeapOverflow() {
  // Formatted in place: there may be no memory for a string.
  char buffer[48];
  platform::WriteStdout(RuntimeErrorText(HeapOverflow(), buffer));
}

}  // namespace

int main(int argc, char** argv) {
  platform::GuardSignals();
  reserve = std::malloc(kReserveBytes);
  if (reserve == nullptr) {
    ReportHeapOverflow();
    return kHeapOverflow;
  }
  std::set_new_handler(ReleaseReserve);
  bool reported = false;
  int exit_code = 0;
  try {
    const std::vector<std::string> args = platform::Arguments(argc, argv);
    // Asked for the usage or the version: no screen, nothing read or written.
    if (const std::optional<std::string> info = CommandLineInfo(args)) {
      platform::WriteStdout(*info);
      std::free(reserve);
      return 0;
    }
    Console console;
    console.display = DrawsNoScreen(args) ? platform::NullDisplay() : platform::OpenDisplay();
    const Ending end = RunUploads(args, console);
    if (end.runtime_error) ReportRuntimeError(console, end);
    reported = true;
    exit_code = end.exit_code;
    FinishConsole(console, end);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside the run's stages.
    if (!reported) {
      ReportHeapOverflow();
      exit_code = kHeapOverflow;
    }
  }
  std::free(reserve);
  return exit_code;
}
