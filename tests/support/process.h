// Runs the real uploads binary as a child process, the way a nightly event
// does: no controlling terminal, standard input from /dev/null, output caught.
#pragma once

#include <string>
#include <vector>

struct ProcessOptions {
  std::string cwd;                // where the run starts; empty: this process's
  long file_size_limit = -1;      // RLIMIT_FSIZE in bytes, SIGXFSZ ignored; -1: none
  int timeout_seconds = 60;       // the child is killed after this long
  bool use_wrapper = true;        // prefix $UPLOADS_WRAPPER (valgrind) when set
};

struct ProcessResult {
  int exit_code = -1;   // -1 when it died of a signal or timed out
  int signal = 0;       // the signal that ended it, if any
  bool timed_out = false;
  std::string out;      // standard output
  std::string err;      // standard error
};

// The path of the binary under test: $UPLOADS_BINARY, else the build's.
std::string UploadsBinary();

// Runs `program` with `args` in a new session (setsid: no controlling
// terminal), stdin /dev/null, stdout and stderr captured.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// Runs the uploads binary.
ProcessResult RunUploadsBinary(const std::vector<std::string>& args, const ProcessOptions& options = {});
