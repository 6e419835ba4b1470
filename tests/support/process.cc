/*
 * Forks a program with its output on two pipes, gathers both streams side by side until they end
 * or the deadline passes, then reaps the child and sorts its ending into exit code, signal or
 * timeout. The uploads binary takes the same path, its location read from the environment.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#ifndef UPLOADS_DEFAULT_BINARY
#define UPLOADS_DEFAULT_BINARY "uploads"
#endif

std::string UploadsBinary() {
  const char* env = std::getenv("UPLOADS_BINARY");
  // A variable set to nothing counts as unset.
  return env != nullptr && *env != '\0' ? env : UPLOADS_DEFAULT_BINARY;
}

namespace {

// Splits at whitespace with no regard to quotes: "valgrind -q" gives two words.
std::vector<std::string> SplitWords(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  std::vector<std::string> argv_words;
  if (options.use_wrapper) {
    if (const char* wrapper = std::getenv("UPLOADS_WRAPPER")) argv_words = SplitWords(wrapper);
  }
  argv_words.push_back(program);
  argv_words.insert(argv_words.end(), args.begin(), args.end());
  // These pointers lead into the strings of argv_words, which must not change from here until the
  // exec.
  std::vector<char*> argv;
  for (auto& w : argv_words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int out_pipe[2], err_pipe[2];
  ProcessResult result;
  if (pipe(out_pipe) != 0 || pipe(err_pipe) != 0) return result;
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    dup2(out_pipe[1], STDOUT_FILENO);
    dup2(err_pipe[1], STDERR_FILENO);
    // Only the duplicates stay open, or anything the child leaves running
    // would hold the pipes and this side would wait for it.
    close(out_pipe[0]);
    close(err_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    if (null_fd > STDERR_FILENO) close(null_fd);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.file_size_limit >= 0) {
      // An ignored signal stays ignored across exec, so a write past the limit fails with EFBIG
      // instead of killing the program.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(options.file_size_limit), static_cast<rlim_t>(options.file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // While this side held a write end, the reads below would never see end of file.
  close(out_pipe[1]);
  close(err_pipe[1]);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open_fds = 2;
  const double deadline = Now() + options.timeout_seconds;
  while (open_fds > 0) {
    const double left = deadline - Now();
    if (left <= 0) {
      result.timed_out = true;
      kill(pid, SIGKILL);
      break;
    }
    // The added millisecond keeps the last stretch from spinning: 0.0004 s left gives 0 + 1 = 1
    // ms. An interrupted poll goes round again with the time left worked out anew.
    if (poll(fds, 2, static_cast<int>(left * 1000) + 1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A pipe closed with nothing left in it may report only POLLHUP; the read then returns 0 and
      // retires it. poll skips entries whose descriptor is -1.
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      }
    }
  }
  for (auto& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // After a timeout the exit code stays -1, even if the child managed to exit just before the
  // kill.
  if (WIFEXITED(status) && !result.timed_out) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

ProcessResult RunUploadsBinary(const std::vector<std::string>& args, const ProcessOptions& options) {
  return RunProcess(UploadsBinary(), args, options);
}
