// The records of the POSIX layer, shared by its halves: the disk and the file.
#pragma once

#include <fcntl.h>

#include <string>

namespace platform {

// The disk: the directory names start from.
struct Disk {
  int dir = AT_FDCWD;               // the directory held open by the last ChangeDir
  bool temporaries_swept = false;  // the leftovers of dead runs are gone from `dir`
};

// An open file or a replacement.
struct File {
  int fd = -1;
  bool replacement = false;  // made by CreateReplacement
  bool unnamed = false;      // replacement: a file with no name yet (O_TMPFILE)
  int dir = -1;              // replacement: the directory it lives in
  bool owns_dir = true;      // replacement: `dir` is its own, not the disk's
  int guard = -1;            // replacement: its slot with the signal handler
  std::string temp_name;     // replacement: its name there until committed, if any
  std::string final_name;    // replacement: the name it takes when committed
};

}  // namespace platform
