// The replacement rule, the same on every platform: a replacement is written
// under a temporary name in its final name's directory; while a process has
// temporaries in a directory it holds a lock file there, from before its
// first temporary until its last is placed or gone; the first replacement
// of a run in a directory sweeps it once, erasing the temporaries (and lock
// files) of writers whose lock is gone or can be taken; the first of any
// other file than a list sweeps that file's temporaries once more. The system lets a
// lock go when its process ends, however it ends, so a reboot, a process id
// used again or another user's process never keeps a leftover. Each half
// gives the primitives below over a directory as it holds one; the loop of
// fresh names, the sweep and the lock's life are here, once.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"
#include "platform/process.h"
#include "platform/temporary.h"

namespace platform::replacement {

// A directory that replacements are made in, as a half holds it.
struct Directory;
struct DirectoryDeleter {
  void operator()(Directory* dir) const;  // lets the directory go
};
using DirectoryHandle = std::unique_ptr<Directory, DirectoryDeleter>;
// A lock file taken, as a half holds it.
struct Lock;
struct LockDeleter {
  void operator()(Lock* lock) const;  // erases the lock file, then lets its lock go
};
using LockHandle = std::unique_ptr<Lock, LockDeleter>;

// What one try at a fresh name came to.
struct Attempt {
  bool taken = false;   // the name stands already, or was lost before it was held: try another
  DosError error = kOk;  // otherwise how the step went
};

// How another writer's lock stands.
enum class LockState {
  kAbsent,  // no lock file: its writer is done, or never made one
  kHeld,    // its writer holds it, or it cannot be judged: its temporaries stay
  kFree,    // nobody holds it: taken now, to go after its temporaries
};

// The primitives, one of each in each half.

// Creates the lock file `name` in `dir` and holds its lock, so that no other
// process can take it while this one lives. A name that stands already, or
// whose file a sweep took away before it was held, is taken.
Attempt TakeLock(Directory& dir, const std::string& name, LockHandle& lock);
// Judges another writer's lock file; kFree leaves it taken in `stale`.
LockState ProbeLock(Directory& dir, const std::string& name, LockHandle& stale);
// The names of the directory's entries, "." and ".." left out.
DosError ListNames(Directory& dir, std::vector<std::string>& names);
// Erases an entry; one that will not go stays.
void EraseName(Directory& dir, const std::string& name);

// A directory with the rule's state for this disk.
struct Place {
  std::string key;         // the directory, as its half tells directories apart
  DirectoryHandle dir;     // the directory itself
  bool swept = false;      // the leftovers have gone from it, once for this disk
  std::vector<std::string> swept_leaves;  // files other than lists whose leftovers have gone
  std::string identity;    // this process's identity in it, while it holds its lock
  LockHandle lock;         // held while `live` is above 0
  size_t live = 0;         // replacements made in it and neither placed nor gone
  bool unflushed = false;  // names placed in it wait for the disk's FlushDirectory
};
// The directories a disk has made replacements in.
using Places = std::vector<std::shared_ptr<Place>>;

// The place of `key` among `places`, or null.
std::shared_ptr<Place> Find(const Places& places, std::string_view key);

// A replacement's share of its place: while any lives, the lock is held.
class Share {
 public:
  Share() = default;
  ~Share();  // the last share of a place lets its lock go, and its file with it
  Share(Share&& other) noexcept;
  Share& operator=(Share&& other) noexcept;
  Share(const Share&) = delete;
  Share& operator=(const Share&) = delete;
  // The place shared, or null.
  Place* place() const { return place_.get(); }

 private:
  friend DosError Join(std::shared_ptr<Place> place, std::string_view leaf, Share& share);
  std::shared_ptr<Place> place_;
};

// Joins a replacement of `leaf` to its place: the sweep, when the place has
// not been swept, or its temporaries have not been; the lock, when no other
// share holds it yet.
DosError Join(std::shared_ptr<Place> place, std::string_view leaf, Share& share);

// How many fresh names a step tries before it gives up with 5.
inline constexpr int kTries = 100;

// Tries fresh temporary names of `leaf` in the shared place, `make(name)`
// for each, until one is not taken; `name` is the last one tried.
template <typename Make>
DosError MakeTemporary(const Share& share, std::string_view leaf, std::string& name, Make make) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    name = temporary::Name(leaf, share.place()->identity, RandomWord());
    const Attempt made = make(name);
    if (!made.taken) return made.error;
  }
  return kAccessDenied;
}

}  // namespace platform::replacement
