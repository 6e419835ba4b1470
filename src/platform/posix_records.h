// The records of the POSIX layer, shared by its halves: the disk, the file,
// and the directory and lock file of the replacement rule.
#pragma once

#include <fcntl.h>

#include <memory>
#include <string>

#include "platform/replacement.h"

namespace platform {

namespace replacement {

// A directory of replacements: a descriptor of its own.
struct Directory {
  int fd = -1;
};

// A lock file: its lock is held by the descriptor (flock), its file erased by name.
struct Lock {
  int fd = -1;       // open on the lock file, its lock held
  int dir = -1;      // the directory it stands in, its place's
  std::string name;  // its name there; empty: not to be erased
  int guard = -1;    // its slot with the signal handler, -1 for none
};

}  // namespace replacement

// The disk: the directory names start from.
struct Disk {
  int dir = AT_FDCWD;                          // the directory of the last ChangeDir, its place's descriptor
  std::shared_ptr<replacement::Place> here;    // that directory's place
  replacement::Places places;                  // every directory entered or replaced in, once each
};

// An open file or a replacement.
struct File {
  int fd = -1;
  bool replacement = false;  // made by CreateReplacement
  bool unnamed = false;      // replacement: a file with no name yet (O_TMPFILE)
  bool on_disk = false;      // replacement: its data flushed
  int guard = -1;            // replacement: its slot with the signal handler
  std::string temp_name;     // replacement: its name there until committed, if any
  std::string final_name;    // replacement: the name it takes when committed
  replacement::Share share;  // replacement: its directory, whose lock it keeps held
  // The descriptor of a replacement's directory.
  int dir() const { return share.place()->dir->fd; }
};

}  // namespace platform
