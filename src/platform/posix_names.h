// DOS names on POSIX: "\" becomes "/", the bytes pass unchanged, and where
// the file system tells case apart a part that is absent matches an entry
// that differs in ASCII case only. There are no drives.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/posix_records.h"

namespace platform::posix {

// A DOS name as a path from the disk's current directory.
struct Resolved {
  DosError error = kOk;  // or the DOS error of the look-up (3: a directory on the way is missing)
  std::string path;     // the path; the last part as formed when it is missing
  bool exists = false;  // the path names something
  struct stat st {};    // what it names, when it exists
};

// A directory listing, closed however the reading of it ends (memory
// that runs out on the way too).
struct Listing {
  DIR* stream;
  ~Listing();
};

// Turns a DOS name into a path: as it stands when that exists, else part by
// part, each part matched ignoring case where it is not there exactly.
Resolved Resolve(const Disk& disk, std::string_view name);

}  // namespace platform::posix
