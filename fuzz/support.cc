/*
 * Stops the fuzzer at a failed property and gives each process one directory for its real files.
 * The first ScratchDir call clears what dead processes left, makes the directory and registers its
 * removal at exit. Fail traps, which skips that removal, so a later process has to do it.
 */
#include "support.h"

#include <cctype>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "kit/descriptors.h"
#include "platform/platform.h"
#include "util/ending.h"

namespace fs = std::filesystem;

namespace fuzz {

void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "\n*** property failed: %s\n*** at %s:%d\n", what, file, line);
  std::fflush(stderr);
  __builtin_trap();
}

namespace {

constexpr std::string_view kScratchPrefix = "uploads-fuzz-";

// Scratch directories whose process is gone (a crash skips the exit handler).
void RemoveOrphans(const std::string& base) {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(base, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(kScratchPrefix, 0) != 0) continue;
    const long pid = std::strtol(name.c_str() + kScratchPrefix.size(), nullptr, 10);
    // Signal 0 only asks whether the process exists. ESRCH alone proves it gone: EPERM, for one,
    // means it lives under another user. A name without a number parses as 0 and is left alone.
    if (pid <= 0 || (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)) continue;
    fs::remove_all(entry.path(), ec);
  }
}

std::string& ScratchPath() {
  static std::string path;
  return path;
}

void RemoveScratch() {
  std::error_code ec;
  if (!ScratchPath().empty()) fs::remove_all(ScratchPath(), ec);
}

std::string MakeScratch() {
  struct stat st {};
  const std::string base = stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && access("/dev/shm", W_OK) == 0
                               ? "/dev/shm"
                               : "/tmp";
  RemoveOrphans(base);
  const std::string dir = base + "/" + std::string(kScratchPrefix) + std::to_string(getpid());
  std::error_code ec;
  // A reused process number can meet its old directory, which RemoveOrphans kept because that
  // number is alive again; mkdir would fail on it.
  fs::remove_all(dir, ec);
  if (mkdir(dir.c_str(), 0755) != 0) Fail("the scratch directory can be made", __FILE__, __LINE__);
  // Set before the handler is registered, so this string outlives the handler. ScratchDir's own
  // copy is already destroyed when the handler runs.
  ScratchPath() = dir;
  std::atexit(RemoveScratch);
  return dir;
}

}  // namespace

const std::string& ScratchDir() {
  static const std::string dir = MakeScratch();
  return dir;
}

void WriteBytes(const std::string& path, std::string_view bytes, unsigned mode) {
  // A new file each time: the last input's may be read-only.
  FUZZ_CHECK(unlink(path.c_str()) == 0 || errno == ENOENT);
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  FUZZ_CHECK(fd >= 0);
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    FUZZ_CHECK(n > 0);
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  FUZZ_CHECK(close(fd) == 0);
  if (mode != 0644) FUZZ_CHECK(chmod(path.c_str(), mode) == 0);
}

int LowestFreeDescriptor() {
  // The leading :: picks the global function; without it this one would call itself.
  const int fd = ::LowestFreeDescriptor();
  FUZZ_CHECK(fd >= 0);
  return fd;
}

bool IsDosError(int n) {
  using namespace platform;
  for (const DosError error : {kFileNotFound, kPathNotFound, kTooManyOpenFiles, kAccessDenied, kReadFault, kWriteFault})
    if (n == Number(error)) return true;
  return n == kHeapOverflow;
}

}  // namespace fuzz
