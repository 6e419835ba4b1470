// Run control: the command line, the order of the stages, the driver's status
// rows, the sweep of old lists and the exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "settings/config.h"
#include "util/ending.h"
#include "util/screen.h"

inline constexpr std::string_view kUsageLine = "ex. UPLOADS.EXE [CNFPATH\\NAME.CNF] [CONFERENCENUMBAR]";

// The status screen and the terminal that shows it (none in tests and at night).
struct Console {
  Screen screen;
  platform::Terminal terminal;
};

// Refuses any count of arguments but two; none or one gets a message and the
// usage line on rows 4 and 5.
Outcome CheckArguments(Screen& screen, const std::vector<std::string>& args);

// Erases UPLOADS.0 to UPLOADS.<high_conference> where present, in ascending
// order, from one listing of the list directory.
Outcome SweepOldLists(platform::Disk& disk, const Config& config, int32_t high_conference);

// The decimal text of a conference number, the extension of its file names.
std::string ConferenceText(int32_t conference);

// The whole run from the command line's words to its end. Exit code 0 when
// the run reached its end; an Ending with runtime_error set for a failed step.
Ending RunUploads(const std::vector<std::string>& args, Console& console);

// "Runtime error NNN at XXXX:XXXX."
std::string RuntimeErrorLine(const Ending& end);

// Shows the run-time error line on standard output, at the screen's cursor.
void ReportRuntimeError(Console& console, const Ending& end);
