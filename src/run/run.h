// Run control: the command line, the order of the stages, the sweep of old
// lists and the exit code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "run/conferences.h"
#include "screen/screen.h"
#include "settings/board.h"
#include "settings/config.h"
#include "util/ending.h"

// The status screen and the display that shows it.
struct Console {
  Screen screen;
  platform::DisplayHandle display = platform::NullDisplay();
};

// Shows what changed on the screen, then clears the model's changes.
void Present(Console& console);

// The configuration stage: reads the file, enters `Path` and checks the
// nine values. Shows what is wrong and ends the run with 1, or with the
// error number of a failed read.
[[nodiscard]] Outcome ConfigStage(Screen& screen, platform::Disk& disk, std::string_view name, Config& config);

// The board stage: reads PCBOARD.DAT, shows rows 4 and 5 and checks the
// conferences asked for (see SelectConferences); anything but conferences of
// the board ends the run with 2. `conferences` as runs of numbers; for ALL
// those that have a FILES.<k>, possibly none.
[[nodiscard]] Outcome BoardStage(Screen& screen, platform::Disk& disk, const Config& config, std::string_view argument,
                   BoardInfo& board, ConferenceSelection& conferences);

// What a lone --help, -h or /? (the usage) or --version asks for, as the
// text for standard output; empty for any other command line, which runs.
std::optional<std::string> CommandLineInfo(const std::vector<std::string>& args);

// True when the command line asks for a dry run, which draws no screen:
// its display is platform::NullDisplay.
bool DrawsNoScreen(const std::vector<std::string>& args);

// The whole run from the command line's words to its end. Exit code 0 when
// the run reached its end; an Ending with runtime_error set for a failed step,
// 203 when memory ran out.
[[nodiscard]] Ending RunUploads(const std::vector<std::string>& args, Console& console);

// "Runtime error NNN at XXXX:XXXX."
std::string RuntimeErrorLine(const Ending& end);
// The same line with its line end, in the caller's buffer: it needs no memory
// of its own, for when memory has run out.
std::string_view RuntimeErrorText(const Ending& end, char (&buffer)[48]);

// Shows the run-time error line on standard output; where that is the
// screen's own terminal, the model's cursor follows the line. Needs no memory
// but for the last changes of the screen.
void ReportRuntimeError(Console& console, const Ending& end);

// The end of the run on the display: a failure's text where nobody sees the
// screen, then the last drawing.
void FinishConsole(Console& console, const Ending& end);
