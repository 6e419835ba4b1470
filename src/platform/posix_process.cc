// The process on POSIX: its id, randomness, its arguments,
// free memory and standard output.
#include "platform/posix_process.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"
#include "platform/process.h"

namespace platform {

namespace posix {

bool WriteAll(int fd, std::string_view text) {
  while (!text.empty()) {
    errno = 0;
    const ssize_t n = Sys().write(fd, text.data(), text.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string ReadProcFile(const char* path) {
  std::string text;
  const int fd = Sys().openat(AT_FDCWD, path, O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return text;
  char block[4096];
  for (;;) {
    const ssize_t n = Sys().read(fd, block, sizeof block);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    text.append(block, static_cast<size_t>(n));
    if (text.size() > 65536) break;
  }
  Sys().close(fd);
  return text;
}

}  // namespace posix

using posix::Sys;

uint64_t ProcessId() { return static_cast<uint64_t>(Sys().getpid()); }

uint64_t RandomWord() {
  uint64_t word = 0;
  // getrandom is Linux's; /dev/urandom serves where it fails.
  if (Sys().getrandom(&word, sizeof word, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof word)) return word;
  const int fd = Sys().openat(AT_FDCWD, "/dev/urandom", O_RDONLY | O_CLOEXEC, 0);
  if (fd >= 0) {
    const ssize_t got = Sys().read(fd, &word, sizeof word);
    Sys().close(fd);
    if (got == static_cast<ssize_t>(sizeof word)) return word;
  }
  // No randomness to be had: the names still differ, and O_EXCL and the
  // retries keep a planted name from being taken over.
  static uint64_t counter = 0;
  return (static_cast<uint64_t>(Sys().getpid()) << 32) ^ (++counter * 0x9E3779B97F4A7C15u);
}

std::vector<std::string> Arguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

bool WriteStdout(std::string_view text) {
  if (posix::WriteAll(STDOUT_FILENO, text)) return true;
  (void)Noted(kWriteFault, static_cast<unsigned long>(errno));
  return false;
}

uint64_t FreeMemory() {
  // MemAvailable of /proc/meminfo (Linux only), in kB.
  const std::string text = posix::ReadProcFile("/proc/meminfo");
  const size_t at = text.find("MemAvailable:");
  if (at == std::string::npos) return 0;
  return std::strtoull(text.c_str() + at + 13, nullptr, 10) * 1024;
}

}  // namespace platform
