/*
 * Replaces each entry of the platform layer's call table with a wrapper generated from the table's
 * X-macro, so that a test can record and fail the system calls of code running in its own process.
 * A wrapper works out which file a call concerns, asks the Interposer's decision, and then either
 * fails the call unmade or passes it to the saved table. The wrappers are plain functions, so they
 * reach the Interposer through one global pointer that its constructor sets and its destructor
 * clears. Descriptors and streams get their names when openat and fdopendir succeed, and lose them
 * on close.
 */
#include "calls.h"

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace {

using platform::posix::Calls;

// The enumerators and kCallNames expand from the same list, so k_<name> is also the index of that
// entry's name.
enum CallIndex : int {
#define UPLOADS_CALL_INDEX(name, result, params) k_##name,
  UPLOADS_POSIX_CALLS(UPLOADS_CALL_INDEX)
#undef UPLOADS_CALL_INDEX
      kCallCount
};

constexpr std::string_view kCallNames[] = {
#define UPLOADS_CALL_NAME(name, result, params) #name,
    UPLOADS_POSIX_CALLS(UPLOADS_CALL_NAME)
#undef UPLOADS_CALL_NAME
};

Interposer* active = nullptr;

// Gathers the name a call concerns from its arguments: a name given wins
// over the name of the descriptor or stream it works on.
struct PathOf {
  const Interposer& in;
  std::string path;
  bool named = false;
  bool first = true;

  void operator()(const char* name) {
    if (name != nullptr) path = name;
    named = true;
    first = false;
  }
  // In openat(dir, name, flags) the directory's name is taken first and then replaced by the given
  // name; the flags come when `first` is already false.
  void operator()(int fd) {
    // Only a leading int is a descriptor; later ones are flags and modes.
    if (first && !named)
      if (const auto it = in.fds.find(fd); it != in.fds.end()) path = it->second;
    first = false;
  }
  void operator()(DIR* stream) {
    if (!named)
      if (const auto it = in.streams.find(stream); it != in.streams.end()) path = it->second;
    first = false;
  }
  template <typename T>
  void operator()(const T&) {
    first = false;
  }
};

template <typename R>
R Failed() {
  if constexpr (std::is_pointer_v<R>) {
    return nullptr;
  } else {
    return static_cast<R>(-1);
  }
}

template <int I, auto Member, typename F>
struct Wrapper;

template <int I, auto Member, typename R, typename... A>
struct Wrapper<I, Member, R (*)(A...)> {
  static R Through(A... args) {
    Interposer& in = *active;
    PathOf describe{in, {}, false, true};
    (describe(args), ...);
    const Call call{kCallNames[I], std::move(describe.path)};
    const int error = in.decide ? in.decide(call) : 0;
    // A call that closes goes on to the real one even when it is to fail, and its error is
    // reported after that.
    constexpr bool kReleases = I == k_close || I == k_closedir;
    if (error != 0 && !kReleases) {
      errno = error;
      return Failed<R>();
    }
    [[maybe_unused]] const auto arguments = std::make_tuple(args...);
    if constexpr (I == k_closedir) {
      // dirfd needs an open stream, so the entries are dropped before the call is passed on.
      in.fds.erase(dirfd(std::get<0>(arguments)));
      in.streams.erase(std::get<0>(arguments));
    }
    if constexpr (I == k_close) in.fds.erase(std::get<0>(arguments));
    if constexpr (std::is_void_v<R>) {
      (in.below.*Member)(args...);
      if (error != 0) errno = error;
    } else {
      R result = (in.below.*Member)(args...);
      if constexpr (I == k_openat) {
        // A file made without a name is known by what it is: the new list.
        const bool unnamed = (std::get<2>(arguments) & O_TMPFILE) == O_TMPFILE;
        // O_TMPFILE shares bits with O_DIRECTORY on Linux, which is why the whole mask is
        // compared: opening a plain directory must not count as unnamed.
        if (result >= 0) in.fds[result] = unnamed ? std::string(kUnnamedFile) : call.path;
      }
      if constexpr (I == k_fdopendir) {
        if (result != nullptr) in.streams[result] = call.path;
      }
      if (error != 0) {
        errno = error;
        return Failed<R>();
      }
      return result;
    }
  }
};

}  // namespace

Interposer::Interposer(CallDecision decision) : decide(std::move(decision)), below(platform::posix::ActiveCalls()) {
  if (active != nullptr) std::abort();  // the wrappers would call each other
  active = this;
  Calls& table = platform::posix::ActiveCalls();
#define UPLOADS_CALL_WRAP(name, result, params) \
  table.name = &Wrapper<k_##name, &Calls::name, decltype(Calls::name)>::Through;
  UPLOADS_POSIX_CALLS(UPLOADS_CALL_WRAP)
#undef UPLOADS_CALL_WRAP
}

Interposer::~Interposer() {
  platform::posix::ActiveCalls() = below;
  active = nullptr;
}

std::vector<std::string_view> CallNames() { return {std::begin(kCallNames), std::end(kCallNames)}; }

CallDecision FailReadsOf(std::string name, int error, int first, int count) {
  // std::function copies its target, so the count is shared to keep all copies of the decision
  // counting together.
  auto seen = std::make_shared<int>(0);
  return [name = std::move(name), error, first, count, seen](const Call& call) {
    if (call.name != "read") return 0;
    const size_t slash = call.path.find_last_of("/\\");
    const std::string_view leaf = std::string_view(call.path).substr(slash == std::string::npos ? 0 : slash + 1);
    if (leaf != name) return 0;
    ++*seen;
    // With first 2 and count 1, read 1 passes, read 2 fails (2 - 2 < 1) and read 3 passes again.
    // Subtracting avoids the overflow that first + count could run into.
    return *seen >= first && *seen - first < count ? error : 0;
  };
}
