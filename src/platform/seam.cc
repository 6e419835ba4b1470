// The calls of the seam that take a name. A name that names nothing gets one
// answer on every platform, here: the empty name is not there, and one that
// holds a NUL byte leads nowhere, since no system can form it.
#include "platform/dos_names.h"
#include "platform/half.h"
#include "platform/platform.h"

namespace platform {

namespace {

// True for a name of at least one byte and no NUL, which a half may form.
bool Named(std::string_view name) { return !name.empty() && !dos::HoldsNul(name); }

// What a call that gives a DOS error answers for a name that names nothing.
DosError Unnamed(std::string_view name, DosError empty, DosError nul) { return name.empty() ? empty : nul; }

}  // namespace

DosError Open(Disk& disk, std::string_view name, Access access, FileHandle& file) {
  if (!Named(name)) return Unnamed(name, kFileNotFound, kPathNotFound);
  return half::Open(disk, name, access, file);
}

DosError OpenInput(Disk& disk, std::string_view name, FileHandle& file) {
  if (!Named(name)) return kFileNotFound;
  return half::OpenInput(disk, name, file);
}

Standing Look(Disk& disk, std::string_view name) {
  if (!Named(name)) return Standing::kNothing;
  return half::Look(disk, name);
}

bool SameFile(Disk& disk, std::string_view a, std::string_view b) {
  return Named(a) && Named(b) && half::SameFile(disk, a, b);
}

bool MayErase(Disk& disk, std::string_view name) { return !Named(name) || half::MayErase(disk, name); }

DosError Erase(Disk& disk, std::string_view name) {
  if (!Named(name)) return Unnamed(name, kFileNotFound, kPathNotFound);
  return half::Erase(disk, name);
}

DosError ChangeDir(Disk& disk, std::string_view name) {
  if (!Named(name)) return kPathNotFound;
  return half::ChangeDir(disk, name);
}

DosError CreateReplacement(Disk& disk, std::string_view name, FileHandle& file, Permissions permissions) {
  if (!Named(name)) return kPathNotFound;
  return half::CreateReplacement(disk, name, file, permissions);
}

DosError JudgeReplacement(Disk& disk, std::string_view name) {
  if (!Named(name)) return kPathNotFound;
  return half::JudgeReplacement(disk, name);
}

}  // namespace platform
