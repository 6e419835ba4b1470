#include "run/run.h"

#include <algorithm>
#include <cstdio>

#include "list/emptyday.h"
#include "list/layout.h"
#include "settings/board.h"
#include "util/files.h"
#include "util/number.h"
#include "util/title.h"

namespace {

void StatusBullet(Screen& s, int row) {
  SetColour(s, kLightBlue);
  GotoXY(s, 1, row);
  Write(s, "\xFE ");
  SetColour(s, kWhite);
}

// The conference number of an old list's name: "UPLOADS." in any case and
// the decimal text of a number, as the sweep forms it (no zeros in front).
bool SweptNumber(std::string_view name, int64_t& number) {
  constexpr std::string_view kStem = "UPLOADS.";
  if (name.size() <= kStem.size() || name.size() > kStem.size() + 10) return false;
  for (size_t i = 0; i < kStem.size(); ++i) {
    char c = name[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c != kStem[i]) return false;
  }
  const std::string_view digits = name.substr(kStem.size());
  if (digits.size() > 1 && digits[0] == '0') return false;
  number = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
    number = number * 10 + (c - '0');
  }
  return true;
}

}  // namespace

Outcome CheckArguments(Screen& s, const std::vector<std::string>& args) {
  if (args.size() == 2) return std::nullopt;
  SetColour(s, kLightRed);
  if (args.size() < 2) {
    LineEnd(s);
    Write(s, args.empty() ? "NO PARAMETERS GIVEN!" : "TO FEW PARAMETERS!");
    LineEnd(s);
    Write(s, kUsageLine);
    LineEnd(s);
  }
  SetColour(s, kWhite);
  return ExitWith(1);
}

Outcome SweepOldLists(platform::Disk& disk, const Config& config, int32_t high_conference) {
  if (high_conference < 0) return std::nullopt;
  std::vector<std::string> names;
  if (const int err = platform::ListDirectory(disk, ".", names); err != platform::kOk)
    return RuntimeError(err, site::kSweepList);
  // Each number once, by the entry a look-up of its name finds: the name as
  // formed when it is there, else the least entry equal to it ignoring case.
  // Upper case sorts before lower, so both are the least name of the number.
  std::vector<std::pair<int64_t, std::string>> lists;
  for (std::string& name : names) {
    int64_t number = 0;
    if (SweptNumber(name, number) && number <= high_conference) lists.emplace_back(number, std::move(name));
  }
  std::sort(lists.begin(), lists.end());
  for (size_t i = 0; i < lists.size(); ++i) {
    if (i > 0 && lists[i].first == lists[i - 1].first) continue;
    if (auto end = DeleteIfExists(disk, ListFileName(config, lists[i].second))) return end;
  }
  return std::nullopt;
}

std::string ConferenceText(int32_t conference) {
  char digits[24];
  return std::string(DecimalText(conference, digits));
}

Ending RunUploads(const std::vector<std::string>& args, Console& console) {
  Screen& s = console.screen;
  platform::Disk disk;
  int error_count = 0;

  ClearScreen(s);
  SetColour(s, kWhite);
  WriteCentered(s, kTitleText, 1);
  StatusBullet(s, 3);
  Write(s, "Reading Config : ");
  platform::Present(console.terminal, s);

  if (auto end = CheckArguments(s, args)) return *end;
  Config config;
  if (auto end = ReadConfig(s, disk, args[0], config, error_count)) return *end;
  Write(s, "DONE");
  platform::Present(console.terminal, s);

  BoardInfo board;
  int32_t conference = 0;
  if (auto end = ReadBoardFile(s, disk, config, args[1], board, conference)) return *end;

  char field[24];
  std::string high(DecimalText(board.HighConference, field));
  if (high.size() < 3) high.insert(0, 3 - high.size(), ' ');
  StatusBullet(s, 6);
  Write(s, "Processing file[s] : ");
  Write(s, "\xAF Reading [" + high + "] conferences");
  platform::Present(console.terminal, s);

  if (auto end = SweepOldLists(disk, config, board.HighConference)) return *end;
  const std::string conference_text = ConferenceText(conference);

  std::string outcome;
  if (FileReadable(disk, ListFileName(config, "FILES." + conference_text))) {
    uint64_t entries = 0;
    if (auto end = WriteUploadList(disk, config, conference_text, entries)) return *end;
    outcome = "DONE - " + std::to_string(entries) + " Files Found for conference [" + conference_text + "]";
  } else {
    if (auto end = WriteEmptyDayList(disk, config, conference_text)) return *end;
    outcome = "DONE - NO Files found for conference [" + conference_text + "]";
  }
  StatusBullet(s, 7);
  Write(s, outcome);
  StatusBullet(s, 9);
  Write(s, "Process Complete");
  SetColour(s, kWhite);
  LineEnd(s);
  LineEnd(s);
  return ExitWith(0);
}

std::string RuntimeErrorLine(const Ending& end) {
  char line[64];
  std::snprintf(line, sizeof line, "Runtime error %03d at %04X:%04X.", end.exit_code & 0xFF,
                static_cast<unsigned>(end.location >> 16), static_cast<unsigned>(end.location & 0xFFFF));
  return line;
}

void ReportRuntimeError(Console& console, const Ending& end) {
  const std::string line = RuntimeErrorLine(end);
  platform::Present(console.terminal, console.screen);
  platform::WriteStdout(line + "\n");
  // The line went to the terminal by standard output; the model follows it.
  Write(console.screen, line);
  LineEnd(console.screen);
  ForgetChanges(console.screen);
}
