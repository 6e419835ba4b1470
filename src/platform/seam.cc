// The calls of the seam that take a name. A name that names nothing gets one
// answer on every platform, here: the empty name is not there, and one that
// holds a NUL byte leads nowhere, since no system can form it. Each call
// starts the last failure afresh (errors.h).
#include <utility>

#include "platform/dos_names.h"
#include "platform/errors.h"
#include "platform/half.h"
#include "platform/platform.h"

namespace platform {

namespace {

// True for a name of at least one byte and no NUL, which a half may form.
bool Named(std::string_view name) { return !name.empty() && !dos::HoldsNul(name); }

// What a call that gives a DOS error answers for a name that names nothing.
DosError Unnamed(std::string_view name, DosError empty, DosError nul) { return name.empty() ? empty : nul; }

// The last failure around one call: it starts from none, so that a refusal
// by the layer's own rule has no words of an earlier failure; the earlier
// one comes back when the call ends well, or when it only looked.
class FreshFailure {
 public:
  FreshFailure() : before_(std::exchange(LastFailure(), Failure{})) {}
  FreshFailure(const FreshFailure&) = delete;
  FreshFailure& operator=(const FreshFailure&) = delete;
  // The call's answer; the earlier failure is back unless it failed.
  DosError Answer(DosError err) {
    if (err == kOk) LastFailure() = before_;
    return err;
  }
  // The answer of a call that gives no error: what it met is not the run's.
  template <class T>
  T Looked(T answer) {
    LastFailure() = before_;
    return answer;
  }

 private:
  Failure before_;
};

}  // namespace

DosError Open(Disk& disk, std::string_view name, Access access, FileHandle& file) {
  FreshFailure failure;
  if (!Named(name)) return Unnamed(name, kFileNotFound, kPathNotFound);
  return failure.Answer(half::Open(disk, name, access, file));
}

DosError OpenInput(Disk& disk, std::string_view name, FileHandle& file) {
  FreshFailure failure;
  if (!Named(name)) return kFileNotFound;
  return failure.Answer(half::OpenInput(disk, name, file));
}

Standing Look(Disk& disk, std::string_view name) {
  FreshFailure failure;
  return failure.Looked(Named(name) ? half::Look(disk, name) : Standing::kNothing);
}

bool SameFile(Disk& disk, std::string_view a, std::string_view b) {
  FreshFailure failure;
  return failure.Looked(Named(a) && Named(b) && half::SameFile(disk, a, b));
}

// A refusal keeps the error the erase would meet, which the half notes.
bool MayErase(Disk& disk, std::string_view name) {
  FreshFailure failure;
  const bool may = !Named(name) || half::MayErase(disk, name);
  return may ? failure.Looked(may) : may;
}

DosError Erase(Disk& disk, std::string_view name) {
  FreshFailure failure;
  if (!Named(name)) return Unnamed(name, kFileNotFound, kPathNotFound);
  return failure.Answer(half::Erase(disk, name));
}

DosError ChangeDir(Disk& disk, std::string_view name) {
  FreshFailure failure;
  if (!Named(name)) return kPathNotFound;
  return failure.Answer(half::ChangeDir(disk, name));
}

DosError CreateReplacement(Disk& disk, std::string_view name, FileHandle& file, Permissions permissions) {
  FreshFailure failure;
  if (!Named(name)) return kPathNotFound;
  return failure.Answer(half::CreateReplacement(disk, name, file, permissions));
}

}  // namespace platform
