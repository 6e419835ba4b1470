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

Outcome DeleteIfExists(platform::Disk& disk, std::string_view name) {
  if (!FileExists(disk, name)) return std::nullopt;
  platform::FileHandle file;
  if (const int err = platform::Open(disk, name, platform::Access::kReadWrite, file); err != platform::kOk)
    return RuntimeError(err, site::kSweepOpen);
  if (const int err = platform::Close(file); err != platform::kOk) return RuntimeError(err, site::kSweepClose);
  if (const int err = platform::Erase(disk, name); err != platform::kOk) return RuntimeError(err, site::kSweepErase);
  return std::nullopt;
}
