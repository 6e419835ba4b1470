// The status screen of a run: every row, message and error screen the run
// shows, drawn into the screen model from what the stages found.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "screen/screen.h"
#include "platform/platform.h"
#include "settings/board.h"
#include "util/ending.h"

inline constexpr std::string_view kUsageLine = "ex. UPLOADS.EXE [CNFPATH\\NAME.CNF] [CONFERENCENUMBAR]";

// The title on row 1 and "Reading Config : " on row 3, on a cleared screen.
void ShowStart(Screen& screen);
// Not two arguments: the message (none, too few, too many) and the usage
// line on rows 4 and 5.
void ShowArgumentError(Screen& screen, size_t count);
// The option that is wrong, and the usage line.
void ShowOptionError(Screen& screen, std::string_view option);
// The no-configuration screen.
void ShowNoConfig(Screen& screen);
// The directory message on row 4: `Path` could not be entered.
void ShowDirectoryMessage(Screen& screen, std::string_view path);
// The error list: the header on row 4 and one message per missing value
// (numbers 1 to 9), the cursor left behind the last.
void ShowConfigErrors(Screen& screen, const std::vector<int>& missing);
// "DONE" behind "Reading Config : ".
void ShowConfigDone(Screen& screen);
// Rows 4 and 5: the free memory, the port and its speed.
void ShowBoard(Screen& screen, const BoardInfo& board, uint64_t free_bytes);
// The conference was accepted: the cursor goes to the next row.
void ShowConferenceAccepted(Screen& screen);
// "» INVALID CONFERENCE " and the conference as shown behind row 5, between
// single quotes when it is empty or holds a blank, which would not show.
void ShowInvalidConference(Screen& screen, std::string_view shown);
// On a row of its own after the invalid conference: PCBOARD.DAT, named with
// its directory, could not be found (error 2 or 3) or read (any other).
void ShowBoardFileProblem(Screen& screen, std::string_view name, platform::DosError error);
// Row 6: the sweep up to the highest conference.
void ShowProcessing(Screen& screen, int32_t high_conference);
// Whether a row's text clears what an earlier text left behind it.
enum class RowRest { kKept, kCleared };
// Row 7: how many uploads one conference's list holds (none: the empty day).
void ShowConferenceDone(Screen& screen, uint64_t entries, std::string_view conference_text, RowRest rest);
// Row 7 at the end of a run of several conferences: all their uploads, or
// for none at all (ALL without any FILES.<k>) that none was found.
void ShowBoardDone(Screen& screen, uint64_t uploads, size_t conferences);
// Row 9: the run is complete.
void ShowComplete(Screen& screen);

// "NAME: reason (error N)", UTF-8: the cause of a failure for a log, the
// name's bytes as the screen shows them; empty where nothing failed.
std::string CauseLine(const Cause& cause);
// The last word of a failed run for a reader with no terminal: the screen's
// rows that hold text (errors where the row shows red, the rest information)
// and the cause's line, an error.
std::vector<platform::ReportLine> FailureReport(const Screen& screen, const Cause& cause);

// Free memory in kilobytes, rounded to the nearest whole number.
std::string MemoryText(uint64_t free_bytes);
