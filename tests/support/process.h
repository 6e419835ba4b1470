// Runs the real uploads binary as a child process, the way a nightly event
// does: no controlling terminal, standard input from /dev/null, output caught,
// every signal at its default action.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

struct ProcessOptions {
  std::string cwd;                // where the run starts; empty: this process's
  long file_size_limit = -1;      // RLIMIT_FSIZE in bytes; -1: none
  long address_space_limit = -1;  // RLIMIT_AS in bytes; -1: none
  long open_files_limit = -1;     // RLIMIT_NOFILE, descriptors; -1: none
  int umask = -1;                 // the child's umask; -1: this process's
  uid_t uid = 0;                  // run as this user and group when uid is not 0
  gid_t gid = 0;
  bool stdout_closed = false;     // standard output is a pipe nobody reads any more
  int timeout_seconds = 60;       // the child is killed after this long
  bool use_wrapper = true;        // prefix $UPLOADS_WRAPPER (valgrind) when set
  // Called with the child's pid before it starts the program, which waits
  // until this returns.
  std::function<void(pid_t)> before_start;
};

struct ProcessResult {
  int exit_code = -1;   // -1 when it died of a signal or timed out
  int signal = 0;       // the signal that ended it, if any
  bool timed_out = false;
  std::string out;      // standard output
  std::string err;      // standard error
};

// A child started and not yet waited for.
struct RunningProcess {
  pid_t pid = -1;
  int out_fd = -1;
  int err_fd = -1;
  double deadline = 0;
};

// The path of the binary under test: $UPLOADS_BINARY, else the build's.
std::string UploadsBinary();

// Starts `program` with `args` in a new session (setsid: no controlling
// terminal), stdin /dev/null, stdout and stderr to pipes.
RunningProcess StartProcess(const std::string& program, const std::vector<std::string>& args,
                            const ProcessOptions& options = {});
// Starts the uploads binary.
RunningProcess StartUploadsBinary(const std::vector<std::string>& args, const ProcessOptions& options = {});
// True while the child has not ended; it is not reaped.
bool StillRunning(const RunningProcess& process);
// Reads the child's output to its end and waits for it; kills it at its deadline.
ProcessResult FinishProcess(RunningProcess& process);

// Starts `program` and finishes it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// Runs the uploads binary.
ProcessResult RunUploadsBinary(const std::vector<std::string>& args, const ProcessOptions& options = {});

// True when the process holds open a file of `dir` other than its work files
// FILES.<n> and SIZE.<n>: the list it is writing, named or not yet.
bool WritesInDirectory(pid_t pid, const std::string& dir);
