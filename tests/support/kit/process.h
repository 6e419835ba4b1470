// Child processes for tests, started the way a scheduler starts a program:
// a session of their own (no controlling terminal), every signal at its
// default action, the outputs caught. Part of the test kit.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// How a child is started.
struct ProcessOptions {
  std::string cwd;                // where the run starts; empty: this process's
  // "NAME=value" sets a variable of this process's environment for the child,
  // a bare "NAME" takes it away.
  std::vector<std::string> env;
  std::string input;              // fed to standard input; empty: /dev/null
  std::string stdout_file;        // not empty: standard output goes to this file, not a pipe
  long file_size_limit = -1;      // RLIMIT_FSIZE in bytes; -1: none
  long address_space_limit = -1;  // RLIMIT_AS in bytes; -1: none
  long open_files_limit = -1;     // RLIMIT_NOFILE, descriptors; -1: none
  int umask = -1;                 // the child's umask; -1: this process's
  uid_t uid = 0;                  // run as this user and group when uid is not 0
  gid_t gid = 0;                  // the group that goes with uid
  bool stdout_closed = false;     // standard output is a pipe nobody reads any more
  int timeout_seconds = 60;       // the child is killed after this long
  bool use_wrapper = true;        // prefix $UPLOADS_WRAPPER (valgrind) when set
  // Called with the child's pid before it starts the program, which waits
  // until this returns.
  std::function<void(pid_t)> before_start;
};

// How a child ended and what it wrote.
struct ProcessResult {
  int exit_code = -1;      // -1 when it died of a signal or timed out
  int signal = 0;          // the signal that ended it, if any
  bool timed_out = false;  // killed at its deadline
  std::string out;         // standard output
  std::string err;         // standard error
};

// A child started and not yet waited for.
struct RunningProcess {
  pid_t pid = -1;      // -1 when it could not be started
  int in_fd = -1;      // standard input while input is left to feed
  int out_fd = -1;     // standard output's pipe
  int err_fd = -1;     // standard error's pipe
  std::string input;   // what is left to feed to standard input
  double deadline = 0;  // CLOCK_MONOTONIC seconds at which it is killed
};

// The words of $UPLOADS_WRAPPER (a memory checker the runs go under); none when unset.
std::vector<std::string> WrapperWords();

// Starts `program` (after $UPLOADS_WRAPPER when set and wanted) with `args`.
RunningProcess StartProcess(const std::string& program, const std::vector<std::string>& args,
                            const ProcessOptions& options = {});
// True while the child has not ended; it is not reaped.
bool StillRunning(const RunningProcess& process);
// Feeds the child its input, reads its output to the end and waits for it;
// kills it at its deadline.
ProcessResult FinishProcess(RunningProcess& process);

// Starts `program` and finishes it.
ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options = {});

// The lowest address-space limit (RLIMIT_AS), in steps of `step` bytes up to
// `most`, under which `program args` (never wrapped) ends with 0: what the
// loaded program needs before its work begins; -1 when no such limit is enough.
long LowestWorkingAddressSpace(const std::string& program, const std::vector<std::string>& args, long step,
                               long most);
