// Runs of the real uploads binary: without a terminal, the way a nightly
// event starts it (kit/process.h), and on a real terminal (kit/terminal.h).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/process.h"
#include "kit/terminal.h"

// The path of the binary under test: $UPLOADS_BINARY, else the build's.
std::string UploadsBinary();

// Starts the uploads binary: no controlling terminal, standard input from
// /dev/null, output caught, every signal at its default action.
RunningProcess StartUploadsBinary(const std::vector<std::string>& args, const ProcessOptions& options = {});
// Runs the uploads binary that way and waits for it.
ProcessResult RunUploadsBinary(const std::vector<std::string>& args, const ProcessOptions& options = {});

// True when the process holds open a file of `dir` other than its work files
// FILES.<n> and SIZE.<n>: the list it is writing, named or not yet.
bool WritesInDirectory(pid_t pid, const std::string& dir);

// Runs the binary under test (after $UPLOADS_WRAPPER when set) on the kit's
// terminal, 80x25, starting in `cwd`; whatever kept the pane from showing
// the whole run is a test failure.
Pane RunOnTerminal(const std::vector<std::string>& args, const std::string& cwd, TerminalOptions options = {});

// What the shell prints behind a run that RunOnTerminalAndSignal ends: it
// shows in which colour and where the run left the terminal.
inline constexpr const char* kAfterTheRun = "AFTER";

// Runs the binary as RunOnTerminal does, and sends it `signal` as soon as it
// writes its list in the directory `lists`; then the shell prints
// kAfterTheRun. `sent` tells whether the signal was sent before the run ended.
Pane RunOnTerminalAndSignal(const std::vector<std::string>& args, const std::string& cwd, const std::string& lists,
                            int signal, bool& sent);

// Every non-blank cell of columns [first, last] of a row has the foreground.
::testing::AssertionResult InColour(const Pane& pane, int row, int first, int last, int colour);
