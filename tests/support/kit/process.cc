/*
 * Runs a child program with its standard streams on pipes, feeds and drains them until a deadline,
 * and reports how the child ended. StartProcess prepares arguments and environment, forks, and
 * holds the child at a fourth pipe until the before_start hook has returned. FinishProcess then
 * moves the data, collects the exit status and sets the pid to -1, so a second call on the same
 * process returns an empty result. StillRunning may be asked between the two, as it leaves the
 * status to be collected.
 */
#include "process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string_view>

extern char** environ;

namespace {

// With no '=' the search gives npos and the whole entry is the name, so "PATH=/bin" and "PATH"
// both yield "PATH".
std::string NameOf(std::string_view entry) { return std::string(entry.substr(0, entry.find('='))); }

// This process's environment with `changes` made: "NAME=value" sets a name,
// a bare "NAME" takes it away.
std::vector<std::string> Environment(const std::vector<std::string>& changes) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    bool changed = false;
    for (const std::string& change : changes)
      if (NameOf(*e) == NameOf(change)) changed = true;
    if (!changed) env.emplace_back(*e);
  }
  // Inherited entries of these names are already dropped, so with "A=1" inherited a change "A=2"
  // leaves only "A=2".
  for (const std::string& change : changes)
    if (change.find('=') != std::string::npos) env.push_back(change);
  return env;
}

// The pointers lead into the strings themselves: `words` must outlive them and stay unmodified
// until the exec. The closing null is how exec finds the end.
std::vector<char*> Pointers(std::vector<std::string>& words) {
  std::vector<char*> pointers;
  for (std::string& w : words) pointers.push_back(w.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Monotonic, so setting the system clock does not move a deadline.
double Now() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A negative value keeps the inherited limit. Soft and hard limit are set together, so an
// unprivileged child cannot raise it again.
void SetLimit(int resource, long value) {
  if (value < 0) return;
  const rlimit limit{static_cast<rlim_t>(value), static_cast<rlim_t>(value)};
  setrlimit(resource, &limit);
}

// The program as another user can start it: the build may lie in a directory
// that only root may enter (a clone in /root), so a copy goes to a directory
// of this test process under the system's temporary directory, once.
std::string StartableBy(uid_t uid, const std::string& program) {
  // Uid 0 means no change of user, and a bare name is left for the PATH search of execvpe.
  if (uid == 0 || program.find('/') == std::string::npos) return program;
  static std::map<std::string, std::string> copies;
  // The entry stays empty until the copy is complete, so if a step below throws, the next call
  // tries again.
  std::string& copy = copies[program];
  if (!copy.empty()) return copy;
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("uploads-programs-" + std::to_string(getpid()));
  fs::create_directories(dir);
  // Set explicitly, because the umask may have taken away the bits the other user needs.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec);
  const fs::path target = dir / fs::path(program).filename();
  fs::copy_file(program, target, fs::copy_options::overwrite_existing);
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  // Gone with the test process.
  static const struct Remover {
    fs::path dir;
    ~Remover() {
      // The error code keeps a failed removal from throwing out of the destructor.
      std::error_code ec;
      fs::remove_all(dir, ec);
    }
  } remover{dir};
  copy = target.string();
  return copy;
}

}  // namespace

// Splits at white space only, without quoting: "tool -q" gives two words. Empty when the variable
// is unset.
std::vector<std::string> WrapperWords() {
  std::vector<std::string> words;
  const char* wrapper = std::getenv("UPLOADS_WRAPPER");
  if (wrapper == nullptr) return words;
  std::istringstream in(wrapper);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

RunningProcess StartProcess(const std::string& program, const std::vector<std::string>& args,
                            const ProcessOptions& options) {
  std::vector<std::string> argv_words;
  if (options.use_wrapper) argv_words = WrapperWords();
  // After the wrapper's words, so that a wrapper is what gets executed and the program is its
  // argument.
  argv_words.push_back(StartableBy(options.uid, program));
  argv_words.insert(argv_words.end(), args.begin(), args.end());
  std::vector<char*> argv = Pointers(argv_words);
  std::vector<std::string> env_words = Environment(options.env);
  std::vector<char*> envp = Pointers(env_words);

  RunningProcess running;
  int in_pipe[2], out_pipe[2], err_pipe[2], go_pipe[2];
  if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0 || pipe(err_pipe) != 0 || pipe(go_pipe) != 0) return running;
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    // A scheduler starts the run with every signal at its default and none
    // blocked, whatever this test process inherited.
    for (int signal = 1; signal < NSIG; ++signal) ::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null_fd = open("/dev/null", O_RDONLY);
    dup2(options.input.empty() ? null_fd : in_pipe[0], STDIN_FILENO);
    if (options.stdout_closed) {
      // A pipe whose reading end is already closed: the descriptor is valid, but every write to it
      // fails with EPIPE or raises SIGPIPE.
      int gone[2];
      if (pipe(gone) != 0) _exit(126);
      close(gone[0]);
      dup2(gone[1], STDOUT_FILENO);
      close(gone[1]);
    } else if (!options.stdout_file.empty()) {
      const int fd = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(126);
      dup2(fd, STDOUT_FILENO);
      close(fd);
    } else {
      dup2(out_pipe[1], STDOUT_FILENO);
    }
    dup2(err_pipe[1], STDERR_FILENO);
    // Only the duplicates stay open, or anything the child leaves running
    // would hold the pipes and this side would wait for it.
    close(in_pipe[0]);
    close(in_pipe[1]);
    close(out_pipe[0]);
    close(err_pipe[0]);
    close(out_pipe[1]);
    close(err_pipe[1]);
    // The child's own writing end must go, or the read below would never see end of file if the
    // parent died.
    close(go_pipe[1]);
    if (null_fd > STDERR_FILENO) close(null_fd);
    char go = 0;
    // Waits for the parent's byte; end of file without it ends the child with 126, as other failed
    // set-up steps do.
    if (read(go_pipe[0], &go, 1) != 1) _exit(126);
    close(go_pipe[0]);
    if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
    if (options.umask >= 0) umask(static_cast<mode_t>(options.umask));
    // The user changes last: once root is given up, the groups could no longer be changed.
    if (options.uid != 0 && (setgroups(0, nullptr) != 0 || setgid(options.gid) != 0 || setuid(options.uid) != 0))
      _exit(126);
    // Limits come after the set-up, so they bear on the program and hardly on these steps; they
    // survive the exec.
    SetLimit(RLIMIT_FSIZE, options.file_size_limit);
    SetLimit(RLIMIT_AS, options.address_space_limit);
    SetLimit(RLIMIT_NOFILE, options.open_files_limit);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  // While this side held a writing end of the output pipes, their end of file would never arrive.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  close(go_pipe[0]);
  if (options.before_start) options.before_start(pid);
  const char go = 1;
  if (write(go_pipe[1], &go, 1) != 1) kill(pid, SIGKILL);
  close(go_pipe[1]);
  running.pid = pid;
  if (options.input.empty()) {
    close(in_pipe[1]);
  } else {
    // Never blocked on a full pipe while the child's output waits.
    fcntl(in_pipe[1], F_SETFL, O_NONBLOCK);
    running.in_fd = in_pipe[1];
    running.input = options.input;
  }
  running.out_fd = out_pipe[0];
  running.err_fd = err_pipe[0];
  // Counted from the child's release, so time spent in before_start is not charged to it.
  running.deadline = Now() + options.timeout_seconds;
  return running;
}

bool StillRunning(const RunningProcess& process) {
  siginfo_t info{};
  // WNOWAIT leaves an ended child to be reaped by FinishProcess; with WNOHANG, a si_pid still 0
  // means it has not ended.
  if (waitid(P_PID, static_cast<id_t>(process.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

ProcessResult FinishProcess(RunningProcess& process) {
  ProcessResult result;
  if (process.pid < 0) return result;
  // Standard input is fed in the same loop that drains the outputs, so a
  // child that writes before it reads never stalls against this side.
  pollfd fds[3] = {{process.out_fd, POLLIN, 0}, {process.err_fd, POLLIN, 0}, {process.in_fd, POLLOUT, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  // Counts the outputs only: the loop ends when both are closed, even with input left unsent.
  int open_fds = 2;
  std::string_view input = process.input;
  // A child that stops reading makes a write fail with EPIPE, not kill this process.
  void (*old_sigpipe)(int) = signal(SIGPIPE, SIG_IGN);
  while (open_fds > 0) {
    const double left = process.deadline - Now();
    if (left <= 0) {
      result.timed_out = true;
      kill(process.pid, SIGKILL);
      break;
    }
    // Rounded up, so 0.0004 seconds left waits 1 ms instead of spinning at 0. An interrupted poll
    // goes round again with the time recomputed.
    if (poll(fds, 3, static_cast<int>(left * 1000) + 1) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP)) == 0) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        // poll ignores negative descriptors, so a closed stream keeps its slot.
        fds[i].fd = -1;
        --open_fds;
      }
    }
    if (fds[2].fd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = (fds[2].revents & POLLOUT) != 0 ? write(fds[2].fd, input.data(), input.size()) : -1;
      if (n > 0) input.remove_prefix(static_cast<size_t>(n));
      // A full pipe (EAGAIN) is retried later. Once all is sent, closing gives the child its end
      // of file.
      if ((n < 0 && errno != EAGAIN) || input.empty()) {
        close(fds[2].fd);
        fds[2].fd = -1;
      }
    }
  }
  signal(SIGPIPE, old_sigpipe);
  for (auto& fd : fds)
    if (fd.fd >= 0) close(fd.fd);
  int status = 0;
  waitpid(process.pid, &status, 0);
  process.pid = -1;
  // A child may exit just as its time runs out; the timeout then takes precedence and its code is
  // not reported.
  if (WIFEXITED(status) && !result.timed_out) result.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

ProcessResult RunProcess(const std::string& program, const std::vector<std::string>& args,
                         const ProcessOptions& options) {
  RunningProcess running = StartProcess(program, args, options);
  return FinishProcess(running);
}

long LowestWorkingAddressSpace(const std::string& program, const std::vector<std::string>& args, long step,
                               long most) {
  ProcessOptions options;
  // A wrapper would need address space of its own and distort the figure.
  options.use_wrapper = false;
  // Tries upwards, so the answer is a multiple of `step`, which must be positive: step 10 and most
  // 35 try 10, 20 and 30, then give -1.
  for (long limit = step; limit <= most; limit += step) {
    options.address_space_limit = limit;
    if (RunProcess(program, args, options).exit_code == 0) return limit;
  }
  return -1;
}
