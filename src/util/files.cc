#include "util/files.h"

int ProbeInput(platform::Disk& disk, std::string_view name) {
  platform::FileHandle file;
  const int err = platform::OpenInput(disk, name, file);
  platform::Close(file);
  return err;
}

Outcome DeleteIfExists(platform::Disk& disk, std::string_view name) {
  const platform::Standing standing = platform::Look(disk, name);
  if (standing != platform::Standing::kFile && standing != platform::Standing::kLinkToNothing) return std::nullopt;
  // Another run in the same directory may erase a list between this run's
  // look and its erase: a list found gone is passed over.
  if (const int err = platform::Erase(disk, name); err != platform::kOk && err != platform::kFileNotFound)
    return RuntimeError(err, site::kSweepErase);
  return std::nullopt;
}
