/*
 * Creates a temporary beside the target, then either renames it into place or removes it.
 * OpenOutput comes first, then CommitOutput or DiscardOutput; a null `file` marks the output as
 * settled. The signal handler shares one static name and flag with them, so one output at a time
 * is guarded.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "view/output.h"

namespace {

// The temporary's name for the signal handler, which may not allocate.
char guarded_name[4096];
volatile std::sig_atomic_t guarded = 0;

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM};

// The signal is blocked while its handler runs, so the raised one takes effect on return.
extern "C" void OnEndingSignal(int signal) {
  if (guarded != 0) unlink(guarded_name);
  // SA_RESETHAND gave the signal its default action back: it ends the run.
  raise(signal);
}

void Guard(const std::string& temp_name) {
  // The longest name that fits with its terminating null is 4095 bytes; a longer one gets no
  // handlers.
  if (temp_name.size() >= sizeof guarded_name) return;
  std::memcpy(guarded_name, temp_name.c_str(), temp_name.size() + 1);
  // Name and flag are ready before the first handler goes in.
  guarded = 1;
  struct sigaction action {};
  action.sa_handler = OnEndingSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kEndingSignals) {
    // One ignored when the run started (nohup, a background job) stays so.
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

// The handlers stay installed; with the flag at 0 they only end the run.
void Unguard() { guarded = 0; }

}  // namespace

void IgnoreFileSizeSignal() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, nullptr);
}

bool OpenOutput(const std::string& name, ViewOutput& output, std::string& reason) {
  const size_t slash = name.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  // "web/page.html" gives "web/.page.html.XXXXXX". The same directory matters because rename can't
  // cross file systems.
  std::string temp_name = dir + "." + base + ".XXXXXX";
  const int fd = mkstemp(temp_name.data());
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  // mkstemp makes it private; a web page must stay readable as before.
  struct stat old {};
  mode_t mode = 0;
  if (stat(name.c_str(), &old) == 0) {
    mode = old.st_mode & 07777;
  } else {
    // The mask can only be read by setting it, so it is put back at once; 022 gives mode 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  std::FILE* file = fchmod(fd, mode) == 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    // Taken before close and unlink, which may change errno.
    reason = std::strerror(errno);
    close(fd);
    unlink(temp_name.c_str());
    return false;
  }
  output.file = file;
  output.name = name;
  output.temp_name = temp_name;
  Guard(temp_name);
  return true;
}

bool CommitOutput(ViewOutput& output, std::string& reason) {
  std::FILE* file = output.file;
  // Cleared first, so a later DiscardOutput does nothing.
  output.file = nullptr;
  // ferror catches a write that failed earlier, and fsync puts the data on disk before the rename
  // exposes it.
  bool ok = std::fflush(file) == 0 && std::ferror(file) == 0 && fsync(fileno(file)) == 0;
  int error = errno;
  // Closes in every case, but the earliest failure gives the reason.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    error = errno;
  }
  if (ok && std::rename(output.temp_name.c_str(), output.name.c_str()) != 0) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    unlink(output.temp_name.c_str());
    reason = std::strerror(error);
  }
  Unguard();
  return ok;
}

void DiscardOutput(ViewOutput& output) {
  if (output.file == nullptr) return;
  std::fclose(output.file);
  output.file = nullptr;
  unlink(output.temp_name.c_str());
  Unguard();
}
