// Helpers of the viewer's tests: scratch files, runs of the real binary with
// and without a terminal, the pane of a real terminal read back cell by cell
// with both its colours, and the pixels of a screenshot.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends.
struct ScratchDir {
  std::string path;  // the directory's full name
  ScratchDir();      // makes the directory
  ~ScratchDir();     // removes it and all it holds
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  // The full name of an entry.
  std::string operator/(std::string_view name) const;
};

// Writes bytes to a file, creating or emptying it.
void WriteBytes(const std::string& path, std::string_view bytes);
// The whole content of a file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
// A fixture of tests/view/data.
std::string DataFile(std::string_view name);
// The viewer under test: $UPLOADS_VIEW_BINARY, else the build's.
std::string ViewBinary();
// The full name of a program found on PATH; empty when there is none.
std::string FindOnPath(std::string_view program);

// How a child process ended and what it wrote.
struct RunResult {
  int exit_code = -1;  // -1 when it died of a signal or ran too long
  std::string out;     // standard output
  std::string err;     // standard error
};

// A resource limit of the child (setrlimit), soft and hard alike.
struct ChildLimit {
  int resource = 0;    // RLIMIT_FSIZE, RLIMIT_AS, ...
  uint64_t value = 0;  // in bytes
};

// Runs a program without a terminal: its own session, `input` on standard
// input, both outputs caught (standard output into `stdout_file` instead
// when one is named); `env` entries ("NAME=value") are added to this
// process's environment, or replace the same names; `limits` are set in the
// child before it starts the program.
RunResult RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env = {},
                     std::string_view input = {}, const std::string& stdout_file = {},
                     const std::vector<ChildLimit>& limits = {});
// Runs the viewer (after $UPLOADS_WRAPPER when set) the same way.
RunResult RunViewer(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                    std::string_view input = {});

inline constexpr int kPaneColumns = 80;
inline constexpr int kPaneRows = 25;
// The terminal's own colour, where nothing set one.
inline constexpr int kDefaultColour = -1;

// One character cell: its glyph in UTF-8 and its colours as PC colour
// numbers 0-15, or kDefaultColour.
struct PaneCell {
  std::string glyph = " ";          // UTF-8
  int foreground = kDefaultColour;  // PC colour number
  int background = kDefaultColour;  // PC colour number
};

// The pane of an 80x25 terminal after a run.
struct Pane {
  // By row, then column. No "{}" after it: clang 14 crashes on that
  // initializer of nested arrays of this cell.
  std::array<std::array<PaneCell, kPaneColumns>, kPaneRows> cells;
  int exit_code = -1;   // the run's; -1 when it did not end in time
  std::string capture;  // what capture-pane gave, for messages
  // A cell, column and row counted from 1.
  const PaneCell& At(int column, int row) const;
  // The glyphs of a row, blanks at its end left out.
  std::string Row(int row) const;
};

// Parses `capture-pane -p -e`: a line per row, SGR sequences where the
// attributes change, the state carried from row to row.
Pane ParsePane(std::string_view capture);

// Runs the viewer with `args` in a fresh tmux server of its own at 80x25,
// `env` set for it, and reads the pane back once the run has ended and the
// terminal has drawn it all. After the run the shell prints "END", in what
// colours the viewer left behind.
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
