#include "win_calls.h"

#include <cstdlib>
#include <tuple>
#include <type_traits>
#include <utility>

#include "win_support.h"

namespace {

using platform::win32::Calls;

enum CallIndex : int {
#define UPLOADS_CALL_INDEX(name, result, failed, params) k_##name,
  UPLOADS_WIN32_CALLS(UPLOADS_CALL_INDEX)
#undef UPLOADS_CALL_INDEX
      kCallCount
};

// Expanded from the same list as CallIndex, so kCallNames[k_CloseHandle] is "CloseHandle".
constexpr std::string_view kCallNames[] = {
#define UPLOADS_CALL_NAME(name, result, failed, params) #name,
    UPLOADS_WIN32_CALLS(UPLOADS_CALL_NAME)
#undef UPLOADS_CALL_NAME
};

// What each call returns on a failure, as the table says.
template <int I>
struct Failure;
#define UPLOADS_CALL_FAILURE(name, result, failed, params) \
  template <>                                              \
  struct Failure<k_##name> {                               \
    static result Value() { return failed; }               \
  };
UPLOADS_WIN32_CALLS(UPLOADS_CALL_FAILURE)
#undef UPLOADS_CALL_FAILURE

WinInterposer* active = nullptr;
int wrappers_running = 0;

// Counts a wrapper running while it lives.
struct Running {
  Running() { ++wrappers_running; }
  ~Running() { --wrappers_running; }
};

// Gathers the name a call concerns: the last name given wins over the name
// of the handle it works on.
struct PathOf {
  const WinInterposer& in;
  std::string path;
  bool named = false;

  // Of two names the second is kept; a null name keeps the path found so far, yet still stops
  // later handles from replacing it.
  void operator()(LPCWSTR name) {
    if (name != nullptr) path = Dos(name);
    named = true;
  }
  void operator()(HANDLE handle) {
    if (!named)
      if (const auto it = in.open.find(handle); it != in.open.end()) path = it->second;
  }
  template <typename T>
  void operator()(const T&) {}
};

template <int I, auto Member, typename F>
struct Wrapper;

template <int I, auto Member, typename R, typename... A>
struct Wrapper<I, Member, R(WINAPI*)(A...)> {
  static R WINAPI Through(A... args) {
    const Running running;
    const R kFailed = Failure<I>::Value();
    WinInterposer& in = *active;
    PathOf describe{in, {}, false};
    (describe(args), ...);
    const Call call{kCallNames[I], std::move(describe.path)};
    const int error = in.decide ? in.decide(call) : 0;
    constexpr bool kReleases = I == k_CloseHandle || I == k_FindClose;
    if (error != 0 && !kReleases) {
      SetLastError(static_cast<DWORD>(error));
      return kFailed;
    }
    [[maybe_unused]] const auto arguments = std::make_tuple(args...);
    if constexpr (kReleases) in.open.erase(std::get<0>(arguments));
    R result = (in.below.*Member)(args...);
    if constexpr (I == k_CreateFileW || I == k_FindFirstFileExW)
      if (result != kFailed && result != nullptr) in.open[result] = call.path;
    if (error != 0) {
      SetLastError(static_cast<DWORD>(error));
      return kFailed;
    }
    return result;
  }
};

}  // namespace

WinInterposer::WinInterposer(CallDecision decision)
    : decide(std::move(decision)), below(platform::win32::ActiveCalls()) {
  if (active != nullptr) std::abort();  // the wrappers would call each other
  active = this;
  Calls& table = platform::win32::ActiveCalls();
#define UPLOADS_CALL_WRAP(name, result, failed, params) \
  table.name = &Wrapper<k_##name, &Calls::name, decltype(Calls::name)>::Through;
  UPLOADS_WIN32_CALLS(UPLOADS_CALL_WRAP)
#undef UPLOADS_CALL_WRAP
}

bool InWrapper() { return wrappers_running > 0; }

WinInterposer::~WinInterposer() {
  platform::win32::ActiveCalls() = below;
  active = nullptr;
}
