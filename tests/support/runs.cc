/*
 * Starts the binary under test on pipes or in a terminal pane, and turns a pane that misses part
 * of the run into a test failure. To interrupt a run in the middle of its list, it watches the
 * process's open descriptors through /proc and sends the signal once one leads to a list file.
 */
#include "runs.h"

#include <dirent.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

#include "kit/files.h"

#ifndef UPLOADS_DEFAULT_BINARY
#define UPLOADS_DEFAULT_BINARY "uploads"
#endif

std::string UploadsBinary() {
  const char* env = std::getenv("UPLOADS_BINARY");
  return env != nullptr && *env != '\0' ? env : UPLOADS_DEFAULT_BINARY;
}

RunningProcess StartUploadsBinary(const std::vector<std::string>& args, const ProcessOptions& options) {
  return StartProcess(UploadsBinary(), args, options);
}

ProcessResult RunUploadsBinary(const std::vector<std::string>& args, const ProcessOptions& options) {
  return RunProcess(UploadsBinary(), args, options);
}

bool WritesInDirectory(pid_t pid, const std::string& dir) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  DIR* d = opendir(fds.c_str());
  // A process that is gone, or whose descriptors may not be read, counts as not writing.
  if (d == nullptr) return false;
  bool found = false;
  while (const dirent* entry = readdir(d)) {
    char target[4096];
    // readlink adds no terminating zero, so the length it returns bounds the path. The entries "."
    // and ".." are no links and drop out here.
    const ssize_t n = readlink((fds + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string path(target, static_cast<size_t>(n));
    // The slash belongs to the prefix: with dir "/t/up", "/t/up/A" matches but "/t/up2/A" does
    // not.
    if (path.size() <= dir.size() + 1 || path.compare(0, dir.size() + 1, dir + "/") != 0) continue;
    const std::string name = path.substr(dir.size() + 1);
    if (name.rfind("FILES.", 0) == 0 || name.rfind("SIZE.", 0) == 0) continue;
    found = true;
  }
  closedir(d);
  return found;
}

Pane RunOnTerminal(const std::vector<std::string>& args, const std::string& cwd, TerminalOptions options) {
  options.cwd = cwd;
  const Pane pane = RunOnTmux(UploadsBinary(), args, options);
  // This failure does not stop the test, and the caller still gets the pane to look at.
  if (!pane.failure.empty()) ADD_FAILURE() << pane.failure << pane.capture;
  return pane;
}

Pane RunOnTerminalAndSignal(const std::vector<std::string>& args, const std::string& cwd, const std::string& lists,
                            int signal, bool& sent) {
  sent = false;
  TerminalOptions options;
  options.after = kAfterTheRun;
  options.while_running = [&](pid_t pid) {
    // 200,000 ns is 0.2 ms between looks, short enough to catch a list that is written quickly.
    const timespec pause{0, 200'000};
    // The run is over once its process is gone.
    const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
    while (PathExists(fds)) {
      if (WritesInDirectory(pid, lists)) {
        // The process can end between the look and the kill; kill then fails and `sent` stays
        // false.
        sent = kill(pid, signal) == 0;
        return;
      }
      nanosleep(&pause, nullptr);
    }
  };
  return RunOnTerminal(args, cwd, options);
}

::testing::AssertionResult InColour(const Pane& pane, int row, int first, int last, int colour) {
  for (int column = first; column <= last; ++column) {
    const PaneCell& cell = pane.At(column, row);
    // A blank shows no foreground, so its colour does not matter.
    if (cell.glyph == " ") continue;
    if (cell.foreground != colour) {
      return ::testing::AssertionFailure() << "row " << row << " column " << column << " \"" << cell.glyph
                                           << "\" has colour " << cell.foreground << ", not " << colour
                                           << "\nrow: \"" << pane.Row(row) << "\"";
    }
  }
  return ::testing::AssertionSuccess();
}
