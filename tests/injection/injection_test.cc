// Whole runs in-process with one system call of the POSIX table failed at a
// time (see injection.h): the errors each call can give, and the rules of the
// calls that POSIX alone has.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/descriptors.h"
#include "calls.h"
#include "injection.h"

namespace {

// The errors each call of the table can give in a run; a call the table
// gains later fails with EIO unless it is named here.
const std::map<std::string_view, std::vector<int>> kErrors = {
    {"openat", {EACCES, EMFILE, ENOENT, EIO, EINTR}},
    {"read", {EIO, EINTR}},
    {"write", {EIO, ENOSPC, EFBIG, EINTR}},
    {"close", {EIO, EINTR}},
    {"fstat", {EACCES, EIO, ENOENT}},
    {"fstatat", {EACCES, EIO, ENOENT}},
    {"faccessat", {EACCES, EROFS, EIO}},
    {"unlinkat", {EACCES, EIO, ENOENT}},
    {"renameat", {EIO, ENOSPC, EACCES}},
    {"fdopendir", {EMFILE}},
    {"readdir", {EIO}},
    {"closedir", {EIO}},
    {"getpid", {}},  // cannot fail, and neither can these two
    {"geteuid", {}},
    {"umask", {}},
    {"kill", {EPERM, ESRCH}},
    {"readlinkat", {EACCES, ENOENT, EIO}},
    {"getrandom", {EINTR, ENOSYS}},
    {"sigaction", {EINVAL}},
    {"fsync", {EIO, ENOSPC}},
    {"sync_file_range", {EIO, ENOSPC, EINVAL}},
    {"fdatasync", {EIO, ENOSPC}},
    {"fchown", {EPERM}},
    {"fchmod", {EPERM}},
    {"linkat", {EEXIST, ENOSPC, EIO}},
    {"sigprocmask", {EINVAL}},
    {"flock", {EWOULDBLOCK, ENOLCK}},
};

const std::vector<int>& ErrorsOf(std::string_view name) {
  static const std::vector<int> kDefault = {EIO};
  const auto it = kErrors.find(name);
  return it == kErrors.end() ? kDefault : it->second;
}

std::string ErrorName(int error) {
  const char* name = strerrorname_np(error);
  return name != nullptr ? name : std::to_string(error);
}

Watched Watch(const Site&, size_t fail_at, int error, const std::function<void()>& run) {
  Watched watched;
  const int free_before = LowestFreeDescriptor();
  {
    const Interposer watch([&](const Call& call) {
      watched.calls.push_back(call);
      return watched.calls.size() == fail_at ? error : 0;
    });
    run();
    for (const auto& [fd, name] : watch.fds) watched.left_open += " " + name;
    for (const auto& [stream, name] : watch.streams) watched.left_open += " " + name + " (listing)";
  }
  watched.all_closed = LowestFreeDescriptor() == free_before;
  return watched;
}

// The rules of POSIX's own calls.
std::optional<std::set<End>> Allowed(Step step, std::string_view name, int error) {
  // A read or write the system interrupted is made again, so the run is as
  // clean; a close it interrupted has let the descriptor go all the same.
  if (error == EINTR && (name == "read" || name == "write")) return std::set{End::kClean};
  if (error == EINTR && name == "close" && step == Step::kTemporary) return std::set{End::kClean, End::kStopped};
  // The list's own flush fails before it takes its name; the directory's
  // after, when the list stands whole.
  if (name == "fsync") return std::set{End::kStopped, End::kUnflushed};
  // The start of the list's flush only hastens the flush, which decides.
  if (name == "sync_file_range") return std::set{End::kClean};
  // The new list made without a name, where that fails, is made with one.
  if (step == Step::kTemporary && (name == "openat" || name == "fstat" || name == "fstatat"))
    return std::set{End::kClean, End::kStopped};
  // A file system that keeps root from giving a file away leaves it root's.
  if (name == "fchown" && error == EPERM) return std::set{End::kClean};
  // A name taken meanwhile: the link is made again under another.
  if (name == "linkat" && error == EEXIST) return std::set{End::kClean, End::kStopped};
  return std::nullopt;
}

TEST(Injection, EveryCallOfAWholeRunFailsAsTheRulesSay) {
  InjectionPlatform posix;
  posix.watch = Watch;
  posix.errors_of = [](std::string_view name) { return ErrorsOf(name); };
  posix.error_name = ErrorName;
  posix.allowed = Allowed;
  posix.place_call = "renameat";
  posix.close_call = "close";
  posix.close_error = EIO;
  posix.read_only_state = "file mode 292: ";
  posix.example_dir = UPLOADS_EXAMPLE_DIR;
  const InjectionCount count = CheckEveryFailure(posix);
  EXPECT_EQ(count.boards, 6u);
}

}  // namespace
