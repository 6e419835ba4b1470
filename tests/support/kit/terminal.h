// A real terminal for tests: a program run in a pane of a tmux server of
// the test's own at 80x25, and the pane read back (capture-pane -e) cell by
// cell with its glyph, both colours and the cursor. Part of the test kit.
#pragma once

#include <sys/types.h>

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kTerminalColumns = 80;  // the pane's width, a PC's text screen
inline constexpr int kTerminalRows = 25;     // the pane's height

// The terminal's own colour, where nothing set one.
inline constexpr int kDefaultColour = -1;
// A colour that is none of the sixteen (256-colour index 16 on, true colour).
inline constexpr int kOtherColour = -2;

// One character cell: its glyph in UTF-8 and its colours as PC colour
// numbers 0-15, kDefaultColour or kOtherColour.
struct PaneCell {
  std::string glyph = " ";          // UTF-8
  int foreground = kDefaultColour;  // PC colour number
  int background = kDefaultColour;  // PC colour number
};

// The pane of an 80x25 terminal after a run.
struct Pane {
  // By row, then column. No "{}" after it: clang 14 crashes on that
  // initializer of nested arrays of this cell.
  std::array<std::array<PaneCell, kTerminalColumns>, kTerminalRows> cells;
  int cursor_column = 0;  // counted from 1; 0 when tmux did not say
  int cursor_row = 0;     // counted from 1; 0 when tmux did not say
  int exit_code = -1;     // the run's; -1 when it did not end in time
  std::string capture;    // what capture-pane gave, for messages
  std::string raw;        // every byte the run sent to the terminal (with TerminalOptions::raw)
  std::string failure;    // why the pane is not the run's whole screen; empty when it is

  // A cell, column and row counted from 1; a blank one off the pane.
  const PaneCell& At(int column, int row) const;
  // The glyphs of a row, blanks at its end left out.
  std::string Row(int row) const;
  // All 25 rows as Row gives them.
  std::vector<std::string> Rows() const;
};

// Parses the output of `capture-pane -p -e`: one line per row, SGR sequences
// where the attributes change (the state carries over from row to row).
Pane ParsePane(std::string_view capture);

// The PC colour number of an ANSI foreground SGR parameter (30-37, 90-97);
// PC and ANSI number red and blue the other way round. -1 for anything else.
int PcColourOfSgr(int sgr);

// How a run meets its terminal.
struct TerminalOptions {
  std::string cwd;               // where the run starts; empty: a scratch directory
  std::vector<std::string> env;  // "NAME=value" set, a bare "NAME" unset, for the run only
  std::string stdout_file;       // not empty: standard output goes to this file
  bool raw = false;              // keep every byte written to the terminal
  bool use_wrapper = true;       // prefix $UPLOADS_WRAPPER (valgrind) when set
  std::string after;             // printed by the shell once the run has ended
  // Called with the run's process id once it has started; the run goes on
  // meanwhile.
  std::function<void(pid_t)> while_running;
};

// Runs `program` with `args` in a fresh tmux server of its own, 80x25, and
// reads the pane back once the run has ended and the terminal has drawn all
// of its output. What went wrong on the way is in the pane's `failure`.
Pane RunOnTmux(const std::string& program, const std::vector<std::string>& args,
               const TerminalOptions& options = {});
