// Checks shared by the fault runs of the real binary: how a run ended, and a
// FILES.<n> of many uploads. The snapshots of the inputs are in checks.h, the
// list files as the layout gives them in expected_list.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "board.h"
#include "checks.h"
#include "expected_list.h"
#include "runs.h"
#include "test_support.h"

// What a run may leave on standard output.
enum class Stdout {
  kEmpty,         // nothing: every message is on the screen only
  kRuntimeError,  // exactly "Runtime error NNN at XXXX:XXXX.\n", NNN the exit code
};

// The run ended by itself (no signal, no time-out) with this exit code and
// this standard output; on standard error nothing after a good run, the
// screen's text as plain lines after a failure, with the cause's line.
testing::AssertionResult EndedWith(const ProcessResult& result, int exit_code, Stdout out);

// A FILES.<n> of `count` lines "C:\UP\Fnnnnn.ZIP", each ended by CR LF.
std::string UploadLines(int count);

// Text as a caller sees it: its CP437 bytes less the board's colour codes.
std::string Visible(const std::string& text);
