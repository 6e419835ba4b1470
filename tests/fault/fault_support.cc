#include "fault_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "Runtime error NNN at XXXX:XXXX.\n" with NNN the given code in three digits.
bool IsRuntimeErrorLine(const std::string& out, int code) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", code);
  const std::string head = "Runtime error " + std::string(number) + " at ";
  if (out.size() != head.size() + 11 || out.compare(0, head.size(), head) != 0) return false;
  const std::string_view place = std::string_view(out).substr(head.size());
  for (size_t i = 0; i < 9; ++i)
    if (i == 4 ? place[i] != ':' : !IsHex(place[i])) return false;
  return place.substr(9) == ".\n";
}

std::string StateOf(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return "absent";
  const std::string mode = " mode " + std::to_string(st.st_mode & 07777);
  if (S_ISLNK(st.st_mode)) {
    std::error_code ec;
    return "link to " + std::filesystem::read_symlink(path, ec).string();
  }
  if (S_ISDIR(st.st_mode)) {
    std::string state = "directory" + mode + ":";
    for (const std::string& name : DirectoryNames(path)) state += " " + name;
    return state;
  }
  if (S_ISFIFO(st.st_mode)) return "fifo" + mode;
  if (!S_ISREG(st.st_mode)) return "special" + mode;
  return "file" + mode + ": " + ReadFile(path);
}

}  // namespace

testing::AssertionResult EndedWith(const ProcessResult& r, int exit_code, Stdout out) {
  if (r.timed_out) return testing::AssertionFailure() << "the run timed out (it waited for something)";
  if (r.signal != 0) return testing::AssertionFailure() << "the run died of signal " << r.signal;
  if (r.exit_code != exit_code)
    return testing::AssertionFailure() << "exit code " << r.exit_code << ", expected " << exit_code
                                       << "; stdout: " << testing::PrintToString(r.out);
  if (out == Stdout::kEmpty && !r.out.empty())
    return testing::AssertionFailure() << "stdout should be empty: " << testing::PrintToString(r.out);
  if (out == Stdout::kRuntimeError && !IsRuntimeErrorLine(r.out, exit_code))
    return testing::AssertionFailure() << "stdout is not the run-time error line of " << exit_code << ": "
                                       << testing::PrintToString(r.out);
  if (exit_code == 0) {
    if (!r.err.empty()) return testing::AssertionFailure() << "stderr: " << testing::PrintToString(r.err);
    return testing::AssertionSuccess();
  }
  // A failure with no terminal puts the screen's text on standard error:
  // plain lines, the title first, no escape sequence, no trailing blank.
  if (r.err.find("[Brindlemoor V0.12] By Kelvorandis") == std::string::npos || r.err.back() != '\n' ||
      r.err.find('\x1b') != std::string::npos || r.err.find(" \n") != std::string::npos)
    return testing::AssertionFailure() << "stderr is not the screen's text: " << testing::PrintToString(r.err);
  return testing::AssertionSuccess();
}

Snapshot TakeSnapshot(const std::vector<std::string>& paths) {
  Snapshot snapshot{paths, {}};
  for (const std::string& path : paths) snapshot.states.push_back(StateOf(path));
  return snapshot;
}

testing::AssertionResult Unchanged(const Snapshot& before) {
  for (size_t i = 0; i < before.paths.size(); ++i) {
    const std::string now = StateOf(before.paths[i]);
    if (now != before.states[i]) {
      // Only the heads: an input may be megabytes long.
      return testing::AssertionFailure() << before.paths[i] << " changed: was "
                                         << testing::PrintToString(before.states[i].substr(0, 120)) << " ("
                                         << before.states[i].size() << " bytes), now "
                                         << testing::PrintToString(now.substr(0, 120)) << " (" << now.size()
                                         << " bytes)";
    }
  }
  return testing::AssertionSuccess();
}

std::vector<std::string> InputFiles(const Board& board, std::string_view conference) {
  const std::string n(conference);
  return {board.config, board.pcb + "/PCBOARD.DAT", board.List("FILES." + n), board.List("SIZE." + n)};
}

std::vector<std::string> DirectoryNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string UploadLines(int count) {
  std::string text;
  char line[32];
  for (int i = 1; i <= count; ++i) {
    std::snprintf(line, sizeof line, "C:\\UP\\F%05d.ZIP\r\n", i);
    text += line;
  }
  return text;
}

std::string ExpectedTitle(std::string_view bbs_name) {
  return "@X0B[@X09Brindlemoor V0.12 For " + std::string(bbs_name) + "@X09 -=\xF0Marrowquist\xF0=- '95@X0B]";
}

std::string ExpectedTopRule() { return "@X0E\xDA@X09\xC4@X01" + std::string(67, '\xCD') + "@X09\xC4@X0E\xBF"; }

std::string ExpectedCreditRule() {
  return "@X0E\xC0@X09\xC4@X01" + std::string(51, '\xCD') + "@X0EBy Kelvorandis@X01\xCD\xCD@X09\xC4@X0E\xD9";
}

std::string ExpectedTotalLine(std::string_view size_text) {
  return "@X09Total Size \xAF @X01[@X0F" + std::string(size_text) + "@X01]@X09 Bytes Uploaded";
}

std::string ExpectedEmptyDay(std::string_view bbs_name) {
  return Board::Lines(
      {ExpectedTitle(bbs_name), "", "@X0E\xC4@X09\xC4@X01" + std::string(67, '\xCD') + "@X09\xC4@X0E\xC4",
       std::string(27, ' ') + "@X0ENO UPLOADS TODAY",
       "@X0E\xC4@X09\xC4@X01" + std::string(51, '\xCD') + "@X0EBy Kelvorandis@X01\xCD\xCD@X09\xC4@X0E\xC4"});
}
