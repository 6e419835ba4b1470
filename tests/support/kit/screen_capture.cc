// uploads_screen_capture [-C DIR] [--after TEXT] [--exit-code FILE] PROGRAM [ARG...]
//
// Runs PROGRAM on a real terminal (the test kit's tmux pane, 80x25), starting
// in DIR, and prints the pane as capture-pane -e gives it: text and colours.
// The shell prints TEXT behind the run; FILE gets the run's exit code. For the
// scenarios' screen checks, which are CMake scripts. Exit status 0 when the
// pane holds the run's whole screen, 1 (and why, on standard error) when not,
// 2 for a wrong command line.
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "files.h"
#include "terminal.h"

int main(int argc, char** argv) {
  TerminalOptions options;
  options.use_wrapper = false;
  std::string exit_code_file;
  int at = 1;
  for (; at + 1 < argc; at += 2) {
    const std::string_view option = argv[at];
    if (option == "-C") {
      options.cwd = argv[at + 1];
    } else if (option == "--after") {
      options.after = argv[at + 1];
    } else if (option == "--exit-code") {
      exit_code_file = argv[at + 1];
    } else {
      break;
    }
  }
  if (at >= argc) {
    std::cerr << "usage: uploads_screen_capture [-C DIR] [--after TEXT] [--exit-code FILE] PROGRAM [ARG...]\n";
    return 2;
  }
  const std::vector<std::string> args(argv + at + 1, argv + argc);
  const Pane pane = RunOnTmux(argv[at], args, options);
  std::cout << pane.capture << std::flush;
  if (!exit_code_file.empty()) WriteFile(exit_code_file, std::to_string(pane.exit_code) + "\n");
  if (!pane.failure.empty()) {
    std::cerr << pane.failure;
    return 1;
  }
  return 0;
}
