/*
 * Drives a run from its words to its exit code. RunUploads wraps RunStages, which reads the
 * options, passes ConfigStage and BoardStage, writes the conferences' lists together with the
 * other outputs, and only then sweeps old lists and puts the new files in place. A stage returns
 * an empty Outcome to go on, or an Ending that stops the run. The stages change the screen's
 * model, and Present brings the changes to the display. ReportRuntimeError and FinishConsole work
 * from the Ending once the run is over.
 */
#include "run/run.h"

#include <algorithm>
#include <cstdio>
#include <new>

#include "list/conference_files.h"
#include "list/sizes.h"
#include "list/upload_list.h"
#include "platform/dos_names.h"
#include "run/check.h"
#include "run/conferences.h"
#include "run/options.h"
#include "run/outputs.h"
#include "run/status.h"
#include "settings/board.h"
#include "settings/config.h"
#include "run/sweep.h"
#include "util/number.h"

// `config` is already filled when a bad Path or missing values end the run, so callers must go by
// the Outcome. On success the disk has entered the list directory, which the later steps rely on
// when they pass list names without the Path.
Outcome ConfigStage(Screen& s, platform::Disk& disk, std::string_view name, Config& config) {
  ConfigReading reading;
  if (auto end = ReadConfig(disk, name, reading)) return end;
  if (!reading.found) {
    ShowNoConfig(s);
    return ExitWith(1, std::move(reading.absent));
  }
  config = std::move(reading.config);
  // Only a present Path is entered; one that cannot be is the only message.
  if (!config.Path.empty())
    if (const platform::DosError err = EnterListDirectory(disk, config.Path); err != platform::kOk) {
      ShowDirectoryMessage(s, config.Path);
      // A drive alone does not fix a Path: "C:LISTS" depends on the current directory and gets the
      // note, while "C:\LISTS" starts from the root once its first two characters are cut off, and
      // gets none.
      Cause cause = Failed(err, config.Path);
      // A relative Path was looked for where the run started, which a log
      // of a nightly task does not show otherwise.
      if (!platform::dos::FromRoot(config.Path) &&
          !(platform::dos::HasDrive(config.Path) && platform::dos::FromRoot(config.Path.substr(2))))
        if (const std::string from = platform::CurrentDirectoryName(disk); !from.empty())
          cause.name += " (from " + from + ")";
      return ExitWith(1, std::move(cause));
    }
  if (!reading.missing.empty()) {
    ShowConfigErrors(s, reading.missing);
    return ExitWith(1);
  }
  return std::nullopt;
}

Outcome BoardStage(Screen& s, platform::Disk& disk, const Config& config, std::string_view argument,
                   BoardInfo& board, ConferenceSelection& conferences) {
  // A board file that cannot be read is no reason to stop: the error stays in `board.FileError`,
  // and the run goes on if the conferences asked for are accepted all the same.
  board = ReadBoardFile(disk, config);
  ShowBoard(s, board, platform::FreeMemory());
  ConferenceSelection selection = SelectConferences(argument, board);
  if (!selection.accepted) {
    ShowInvalidConference(s, selection.shown);
    // The highest conference may be 0 only because the board file is not there.
    if (board.FileError != platform::kOk) ShowBoardFileProblem(s, BoardFileName(config), board.FileError);
    return ExitWith(2);
  }
  // For ALL the ranges are filled in here, from the directory. Finding none is no error; the run
  // then goes on with no conference.
  if (selection.all) {
    if (auto end = ListedConferences(disk, board.HighConference, selection.ranges)) return InDirectory(*end, config.Path);
  }
  // The caller's `conferences` changes only here, after every check has passed.
  conferences = std::move(selection);
  ShowConferenceAccepted(s);
  return std::nullopt;
}

// Without the clearing, the next call would draw the same changes again.
void Present(Console& console) {
  platform::Draw(*console.display, console.screen);
  ClearChanges(console.screen);
}

// These words count only when alone: "--help" followed by another word gives nothing here, and
// ParseCommandLine then reports it as a wrong option.
std::optional<std::string> CommandLineInfo(const std::vector<std::string>& args) {
  if (args.size() != 1) return std::nullopt;
  if (args[0] == "--version") return std::string("uploads " UPLOADS_VERSION "\n");
  if (args[0] != "--help" && args[0] != "-h" && args[0] != "/?") return std::nullopt;
  return std::string(
      "usage: uploads [OPTION...] CONFIGFILE CONFERENCE\n"
      "       uploads --help | --version\n"
      "Writes UPLOADS.<n>, the board's display file of today's uploads, for each\n"
      "conference n asked for, into the list directory that CONFIGFILE names, from\n"
      "FILES.<n> and SIZE.<n>, and erases the old lists of the other conferences.\n"
      "  CONFIGFILE       the configuration: the list directory, five colour codes,\n"
      "                   the board's name, the no-uploads text, PCBOARD.DAT's folder\n"
      "  CONFERENCE       a conference number from 0 to the board's highest, such as 3;\n"
      "                   numbers and ranges, such as 0,3,7 or 3-5 or 0-2,9; or ALL\n"
      "Options, each FILE written whole or not at all, as the lists are:\n"
      "  --check          say what the run would write and erase, and do none of it\n"
      "  --combined FILE  one display file of the whole run, conference by conference\n"
      "  --max N          at most N names in each list, then the count of the others\n"
      "  --json FILE      the night as a JSON document\n"
      "  --atom FILE      the board's nights as an Atom feed, this night's entry added\n"
      "  --atom-keep N    the nights the feed keeps (30)\n"
      "  --link URL       the link of the feed and its entries\n"
      "  --at TIME        the run's time for the JSON and the feed, RFC 3339\n"
      "Exit codes: 0 the list was written; 1 not two arguments, an invalid option, no\n"
      "configuration file, a list directory that cannot be entered or values missing;\n"
      "2 an invalid conference; 2, 3, 4, 5, 100, 101 a file step failed (the run-time\n"
      "error line on standard output); 203 memory ran out.\n"
      "See uploads(1).\n");
}

// Options read before a bad one still count: "--check --bogus" is a dry run here, "--bogus
// --check" is not.
bool DrawsNoScreen(const std::vector<std::string>& args) { return ParseCommandLine(args).options.check; }

namespace {

Ending RunStages(const std::vector<std::string>& words, Console& console) {
  Screen& s = console.screen;
  ShowStart(s);
  Present(console);

  const CommandLine line = ParseCommandLine(words);
  if (!line.error.empty()) {
    ShowOptionError(s, line.error);
    return ExitWith(1);
  }
  const std::vector<std::string>& args = line.arguments;
  if (args.size() != 2) {
    ShowArgumentError(s, args.size());
    return ExitWith(1);
  }
  // Declared ahead of the outputs and the lists, so that the disk is destroyed after the file
  // handles they hold, on an early return too.
  platform::DiskHandle disk_handle = platform::NewDisk();
  platform::Disk& disk = *disk_handle;
  Config config;
  if (auto end = ConfigStage(s, disk, args[0], config)) return *end;
  ShowConfigDone(s);
  Present(console);

  BoardInfo board;
  ConferenceSelection conferences;
  if (auto end = BoardStage(s, disk, config, args[1], board, conferences)) return *end;
  ShowProcessing(s, board.HighConference);
  Present(console);

  // Every new list and every other file of the run is whole under a name of
  // its own before any old list goes. The lists grow with what is written,
  // never with what is asked for. A dry run goes the same way, its writers
  // judging their files instead of making them, and says what it finds.
  const RunOptions& options = line.options;
  const bool check = options.check;
  const Writing writing = check ? Writing::kNothing : Writing::kFiles;
  RunOutputs outputs;
  // The combined and JSON files are created before the first list, so a name that cannot be used
  // ends the run early. The feed waits for SealOutputs.
  if (auto end = StartOutputs(disk, config, options, outputs)) return *end;
  const uint64_t most = options.most.value_or(UINT64_MAX);
  const uint64_t count = ConferenceCount(conferences);
  NewLists lists;
  uint64_t uploads = 0;
  int32_t conference = 0;
  for (ConferenceWalk walk; NextConference(conferences, walk, conference);) {
    const std::string conference_text = ConferenceText(conference);
    std::string name = ListName(conference_text);
    ListCount counted;
    platform::FileHandle list;
    if (auto end = WriteConferenceList(disk, config, conference_text, most, counted, list, writing)) {
      // A dry run also says on standard output why this list could not be created, since it draws
      // no screen.
      if (check && end->location == site::kListCreate)
        platform::WriteStdout(CheckFateLine({name, ReplacementRefusal(disk, name)}, true));
      return *end;
    }
    // Printed while `name` still holds its text; the next statement moves it away.
    if (check) platform::WriteStdout(CheckWriteLine(name, counted.entries, counted.total));
    lists.emplace_back(std::move(name), std::move(list));
    if (auto end = AddConference(disk, config, conference_text, conference, counted, outputs)) return *end;
    uploads += counted.entries;
    // A run of several conferences shows each as it is done. A single one is shown only at the
    // end, after its list is in place.
    if (count > 1) {
      ShowConferenceDone(s, counted.entries, conference_text, RowRest::kCleared);
      Present(console);
    }
  }
  if (auto end = SealOutputs(disk, config, outputs)) return *end;
  if (check) {
    // Each of these files covers the whole run, so each line carries the run's totals and not
    // those of one conference.
    for (const std::string* name : {&options.combined, &options.json, &options.atom})
      if (!name->empty()) platform::WriteStdout(CheckWriteLine(*name, outputs.uploads, outputs.total));
    if (auto end = SayOldLists(disk, board.HighConference, conferences, SparedNames(options)))
      return InDirectory(*end, config.Path);
  } else {
    // The disk wrote every file while the next was made: the waits come
    // after the last start, each directory's flush after its last placing.
    if (auto end = WaitNewLists(lists)) return InDirectory(*end, config.Path);
    // Up to this wait a failure leaves every old list where it is; the sweep that follows is the
    // first step that erases.
    if (auto end = WaitOutputs(outputs)) return *end;
    OldLists own_lists;
    // `own_lists` goes from this sweep to FinishPlacing, so it must live until the new files are
    // placed.
    if (auto end = SweepOldLists(disk, board.HighConference, conferences, own_lists, SparedNames(options)))
      return InDirectory(*end, config.Path);
    if (auto end = PlaceNewLists(lists)) return InDirectory(*end, config.Path);
    if (auto end = PlaceOutputs(outputs)) return *end;
    // Comes last because PlaceOutputs leaves its directory entries to be flushed later; finishing
    // sooner would miss them.
    if (auto end = FinishPlacing(disk, own_lists)) return InDirectory(*end, config.Path);
  }
  // With a count of 1 the first range starts at that very conference. A count of 0, from ALL
  // without listed conferences, takes the other branch and so never touches an empty `ranges`.
  if (count == 1) {
    ShowConferenceDone(s, uploads, ConferenceText(conferences.ranges.front().first), RowRest::kKept);
  } else {
    ShowBoardDone(s, uploads, count);
  }
  ShowComplete(s);
  return ExitWith(0);
}

}  // namespace

Ending RunUploads(const std::vector<std::string>& args, Console& console) {
  // When the handler runs, RunStages has been unwound and the memory of its lists and outputs
  // given back. Only std::bad_alloc is turned into an Ending; another exception would pass
  // through.
  try {
    return RunStages(args, console);
  } catch (const std::bad_alloc&) {
    // Every file of the run is closed by now, an unfinished list discarded.
    return HeapOverflow();
  }
}

// The view points into `buffer` and is good only as long as that is. The location prints as its
// two 16-bit halves, so 0x00050056 becomes "0005:0056". With the code held to three digits by &
// 0xFF, the line is 14 + 3 + 4 + 9 + 2 = 32 characters and fits in 48 with its closing zero, so
// `length` is never more than was written.
std::string_view RuntimeErrorText(const Ending& end, char (&buffer)[48]) {
  const int length = std::snprintf(buffer, sizeof buffer, "Runtime error %03d at %04X:%04X.\n", end.exit_code & 0xFF,
                                   static_cast<unsigned>(end.location >> 16), static_cast<unsigned>(end.location & 0xFFFF));
  return std::string_view(buffer, static_cast<size_t>(length));
}

std::string RuntimeErrorLine(const Ending& end) {
  char buffer[48];
  const std::string_view text = RuntimeErrorText(end, buffer);
  // Cuts off the line end, which is the last character of the text.
  return std::string(text.substr(0, text.size() - 1));
}

void ReportRuntimeError(Console& console, const Ending& end) {
  char buffer[48];
  const std::string_view text = RuntimeErrorText(end, buffer);
  const std::string_view line = text.substr(0, text.size() - 1);
  // Pending changes are drawn first, so that on a shared terminal the line comes after them.
  Present(console);
  platform::WriteStdout(text);
  // When standard output goes elsewhere, the terminal did not move, and the model must not either.
  if (!platform::ShowsStandardOutput(*console.display)) return;
  // The line went to the screen's own terminal; the model follows it.
  WriteText(console.screen, line);
  LineEnd(console.screen);
  // The terminal already shows the line, so its changes are dropped; otherwise the next drawing
  // would write it a second time.
  ClearChanges(console.screen);
}

void FinishConsole(Console& console, const Ending& end) {
  // The report is made from the screen's contents and the cause before Finish draws for the last
  // time; exit code 0 has nothing to report.
  if (end.exit_code != 0) platform::ReportFailure(*console.display, FailureReport(console.screen, end.cause));
  platform::Finish(*console.display, console.screen);
  ClearChanges(console.screen);
}
