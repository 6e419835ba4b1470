#include "util/files.h"

namespace {
bool Opens(platform::Disk& disk, std::string_view name, platform::Access access) {
  if (name.empty()) return false;
  platform::FileHandle file;
  if (platform::Open(disk, name, access, file) != platform::kOk) return false;
  return platform::Close(file) == platform::kOk;
}
}  // namespace

bool FileExists(platform::Disk& disk, std::string_view name) {
  return Opens(disk, name, platform::Access::kReadWrite);
}

bool FileReadable(platform::Disk& disk, std::string_view name) { return Opens(disk, name, platform::Access::kRead); }

int ProbeInput(platform::Disk& disk, std::string_view name) {
  platform::FileHandle file;
  const int err = platform::OpenInput(disk, name, file);
  platform::Close(file);
  return err;
}

Outcome DeleteIfExists(platform::Disk& disk, std::string_view name) {
  // Another run in the same directory may erase a list between this run's
  // listing and its erase: a list found gone is passed over.
  if (!FileExists(disk, name)) {
    if (!platform::IsDanglingLink(disk, name)) return std::nullopt;
    const int err = platform::Erase(disk, name);
    return err == platform::kOk || err == platform::kFileNotFound ? std::nullopt : Outcome(RuntimeError(err, site::kSweepErase));
  }
  platform::FileHandle file;
  if (const int err = platform::Open(disk, name, platform::Access::kReadWrite, file); err != platform::kOk)
    return err == platform::kFileNotFound ? std::nullopt : Outcome(RuntimeError(err, site::kSweepOpen));
  if (const int err = platform::Close(file); err != platform::kOk) return RuntimeError(err, site::kSweepClose);
  if (const int err = platform::Erase(disk, name); err != platform::kOk && err != platform::kFileNotFound)
    return RuntimeError(err, site::kSweepErase);
  return std::nullopt;
}
