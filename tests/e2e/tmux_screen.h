// The status screen as a sysop sees it: the real binary on a real terminal
// (tmux, 80x25), the pane read back cell by cell with its text colours.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kTerminalColumns = 80;
inline constexpr int kTerminalRows = 25;

// The terminal's own colour, where nothing set one.
inline constexpr int kDefaultColour = -1;

// One character cell: its glyph in UTF-8 and its foreground as a PC colour
// number 0-15 (kDefaultColour when the terminal's default).
struct TerminalCell {
  std::string glyph = " ";
  int colour = kDefaultColour;
};

struct TerminalScreen {
  std::array<std::array<TerminalCell, kTerminalColumns>, kTerminalRows> cells;
  int cursor_column = 0;  // counted from 1
  int cursor_row = 0;
  int exit_code = -1;     // -1: the run did not finish in time
  std::string capture;    // what capture-pane gave, for messages
  std::string raw;        // every byte the run sent to the terminal (with TerminalOptions::raw)

  const TerminalCell& At(int column, int row) const;
  // The glyphs of a row, blanks at its end left out.
  std::string Row(int row) const;
  // All 25 rows as Row gives them.
  std::vector<std::string> Rows() const;
};

// Parses the output of `capture-pane -p -e`: one line per row, SGR sequences
// where the attributes change (the state carries over from row to row).
TerminalScreen ParseCapture(std::string_view capture);

// The PC colour number of an ANSI foreground SGR parameter (30-37, 90-97);
// PC and ANSI number red and blue the other way round. -1 for anything else.
int PcColourOfSgr(int sgr);

// How the run meets its terminal.
struct TerminalOptions {
  std::vector<std::string> env;  // "NAME=value" set, "-NAME" unset, for the run only
  std::string stdout_file;       // not empty: standard output goes to this file
  bool raw = false;              // keep every byte written to the terminal
};

// Runs the binary under test (after $UPLOADS_WRAPPER when set) in a fresh
// tmux server of its own, 80x25, starting in `cwd`, and reads the pane back
// once the run has ended and the terminal has drawn all of its output.
TerminalScreen RunOnTerminal(const std::vector<std::string>& args, const std::string& cwd,
                             const TerminalOptions& options = {});

// What the shell prints behind a run that RunOnTerminalAndSignal ends: it
// shows in which colour and where the run left the terminal.
inline constexpr const char* kAfterTheRun = "AFTER";

// Runs the binary as RunOnTerminal does, and sends it `signal` as soon as it
// writes its list in the directory `lists`; then the shell prints
// kAfterTheRun. `sent` tells whether the signal was sent before the run ended.
TerminalScreen RunOnTerminalAndSignal(const std::vector<std::string>& args, const std::string& cwd,
                                      const std::string& lists, int signal, bool& sent);

// Every non-blank cell of columns [first, last] of a row has the colour.
::testing::AssertionResult InColour(const TerminalScreen& screen, int row, int first, int last, int colour);
