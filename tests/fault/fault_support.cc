/*
 * Judges a finished run and prepares text for the fault tests. EndedWith works from the way the
 * run stopped to its exit code, standard output and standard error, and reports the first mismatch
 * with the offending text. UploadLines and Visible are independent of it, and nothing here keeps
 * state between calls.
 */
#include "fault_support.h"

#include <cstdio>

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "Runtime error NNN at XXXX:XXXX.\n" with NNN the given code in three digits.
bool IsRuntimeErrorLine(const std::string& out, int code) {
  char number[8];
  std::snprintf(number, sizeof number, "%03d", code);
  const std::string head = "Runtime error " + std::string(number) + " at ";
  // The 11 characters after the head are four digits, a colon, four digits, a full stop and LF, as
  // in "0003:0035.\n"; the exact size keeps the indexing below in range.
  if (out.size() != head.size() + 11 || out.compare(0, head.size(), head) != 0) return false;
  const std::string_view place = std::string_view(out).substr(head.size());
  for (size_t i = 0; i < 9; ++i)
    if (i == 4 ? place[i] != ':' : !IsHex(place[i])) return false;
  return place.substr(9) == ".\n";
}

}  // namespace

testing::AssertionResult EndedWith(const ProcessResult& r, int exit_code, Stdout out) {
  // Time-out and signal come first, so that a killed run is not reported as a wrong exit code.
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

std::string UploadLines(int count) {
  std::string text;
  char line[32];
  for (int i = 1; i <= count; ++i) {
    // Numbers are padded to five digits, so up to 99999 each line is 18 bytes: 5000 lines make
    // 90000.
    std::snprintf(line, sizeof line, "C:\\UP\\F%05d.ZIP\r\n", i);
    text += line;
  }
  return text;
}

std::string Visible(const std::string& text) {
  std::string visible;
  for (size_t i = 0; i < text.size(); ++i) {
    // Needs two more bytes after "@X" but does not check that they are hexadecimal: "@X0FAB" gives
    // "AB", while a final "@X0" stays.
    if (text.compare(i, 2, "@X") == 0 && i + 3 < text.size()) {
      // The loop's own step skips the fourth byte.
      i += 3;
      continue;
    }
    visible += text[i];
  }
  return visible;
}
