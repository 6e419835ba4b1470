// Checks shared by the fault runs of the real binary: how a run ended, that
// it left the board's input files alone, and what it left in the list directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "board.h"
#include "process.h"

// What a run may leave on standard output.
enum class Stdout {
  kEmpty,         // nothing: every message is on the screen only
  kRuntimeError,  // exactly "Runtime error NNN at XXXX:XXXX.\n", NNN the exit code
};

// The run ended by itself (no signal, no time-out) with this exit code and
// this standard output; on standard error nothing after a good run, the
// screen's text as plain lines after a failure.
testing::AssertionResult EndedWith(const ProcessResult& result, int exit_code, Stdout out);

// The state of each named entry: absent, a directory and its names, a
// symbolic link and its target, a FIFO or device, or a file's mode and bytes.
struct Snapshot {
  std::vector<std::string> paths;
  std::vector<std::string> states;
};
Snapshot TakeSnapshot(const std::vector<std::string>& paths);
// Every entry of the snapshot is as it was when it was taken.
testing::AssertionResult Unchanged(const Snapshot& before);

// The input files of a run for one conference: the configuration file,
// PCBOARD.DAT, FILES.<n> and SIZE.<n>.
std::vector<std::string> InputFiles(const Board& board, std::string_view conference);

// The names in a directory, sorted; "." and ".." left out.
std::vector<std::string> DirectoryNames(const std::string& dir);

// The lines of a list file for a Board's usual settings (colour codes @X0B,
// @X09, @X0F, @X01, @X0E; NoUploadsText "@X0ENO UPLOADS TODAY"), written out
// from the layout tables; none ends with its CR LF.
std::string ExpectedTitle(std::string_view bbs_name = "Test Board");
std::string ExpectedTopRule();     // the list box's upper rule with its corners
std::string ExpectedCreditRule();  // its lower rule with the credit
std::string ExpectedTotalLine(std::string_view size_text);
// The whole empty-day file, CR LF included.
std::string ExpectedEmptyDay(std::string_view bbs_name = "Test Board");

// A FILES.<n> of `count` lines "C:\UP\Fnnnnn.ZIP", each ended by CR LF.
std::string UploadLines(int count);
