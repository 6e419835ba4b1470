// Helpers of the viewer's tests, over the test kit (temporary directories and
// files, child processes, the tmux pane read back with both colours): the
// viewer run with and without a terminal, and the pixels of a screenshot.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kit/files.h"
#include "kit/process.h"
#include "kit/terminal.h"

// A fixture of tests/view/data.
std::string DataFile(std::string_view name);
// Every list of the tests: the fixtures of tests/view/data and the lists
// the utility writes in the scenarios (their expected lists), by name.
std::vector<std::string> ListsOfTheTests();
// The viewer under test: $UPLOADS_VIEW_BINARY, else the build's.
std::string ViewBinary();

// The viewer's runs without a terminal: no wrapper (a limit set is the
// viewer's own), two minutes at the most.
ProcessOptions ViewerOptions();
// Runs the viewer (after $UPLOADS_WRAPPER when set) without a terminal:
// its own session, `input` on standard input, both outputs caught; `env`
// entries ("NAME=value") are added to this process's environment, or
// replace the same names, and a bare "NAME" takes one away.
ProcessResult RunViewer(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                        const std::string& input = {});

// Runs the viewer with `args` on the kit's terminal (tmux, 80x25), `env` set
// for it; whatever kept the pane from showing the whole run is a test
// failure. After the run the shell prints "END", in what colours the viewer
// left behind.
Pane ShowOnTerminal(const std::vector<std::string>& args, const std::vector<std::string>& env = {});

// An RGB picture read from a binary PPM.
struct Picture {
  int width = 0;             // in pixels
  int height = 0;            // in pixels
  std::vector<uint8_t> rgb;  // three bytes a pixel, row by row from the top
  // The colour of a pixel as 0xRRGGBB.
  uint32_t At(int x, int y) const;
};

// Reads a PNG by way of png_to_ppm.py (python3); a failure is a test failure.
Picture ReadPng(const std::string& png, const std::string& scratch);
