#include "platform/replacement.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/process.h"
#include "platform/temporary.h"

namespace platform::replacement {

namespace {

// What a directory holds of one writer.
struct Leftovers {
  std::string lock;                      // its lock file as listed; empty: not listed
  std::vector<std::string> temporaries;  // its temporaries as listed
};

// Erases what writers that are gone left in the directory: their
// temporaries first, then the lock file, so that a sweep cut short leaves
// the lock for the next one to judge. The listing alone never condemns a
// temporary: its writer's lock is looked at by name, since a lock made while
// the directory was listed may be missing from the listing. With
// `only_leaf`, the lists' temporaries are another sweep's and stay.
void Sweep(Directory& dir, std::string_view leaf, bool only_leaf) {
  std::vector<std::string> names;
  if (ListNames(dir, names) != kOk) return;
  std::map<std::string, Leftovers, std::less<>> writers;
  for (std::string& name : names) {
    const temporary::Reading reading = temporary::Read(name, leaf);
    if (reading.kind == temporary::Kind::kOther) continue;
    if (only_leaf && reading.kind == temporary::Kind::kTemporary &&
        temporary::Read(name, {}).kind == temporary::Kind::kTemporary)
      continue;
    Leftovers& of = writers[std::string(reading.identity)];
    if (reading.kind == temporary::Kind::kLock) {
      of.lock = std::move(name);
    } else {
      of.temporaries.push_back(std::move(name));
    }
  }
  for (auto& [identity, of] : writers) {
    LockHandle stale;
    const std::string lock = of.lock.empty() ? temporary::LockName(identity) : of.lock;
    if (ProbeLock(dir, lock, stale) == LockState::kHeld) continue;
    for (const std::string& name : of.temporaries) EraseName(dir, name);
  }
}

// Whether a temporary of `leaf` reads as a list's, which the first sweep of
// a place takes whatever the leaf. The identity is one a name may hold (no
// process has the id 0): with any other, every list would sweep once more.
bool IsListLeaf(std::string_view leaf) {
  return temporary::Read(temporary::Name(leaf, temporary::Identity(1, 0), 0), {}).kind == temporary::Kind::kTemporary;
}

// Takes a lock file of a fresh identity in the place.
DosError TakeOwnLock(Place& place) {
  for (int attempt = 0; attempt < kTries; ++attempt) {
    std::string identity = temporary::Identity(ProcessId(), RandomWord());
    const Attempt made = TakeLock(*place.dir, temporary::LockName(identity), place.lock);
    if (made.taken) continue;
    if (made.error == kOk) place.identity = std::move(identity);
    return made.error;
  }
  return kAccessDenied;
}

}  // namespace

std::shared_ptr<Place> Find(const Places& places, std::string_view key) {
  for (const std::shared_ptr<Place>& place : places)
    if (place->key == key) return place;
  return nullptr;
}

Share::~Share() {
  if (place_ && --place_->live == 0) {
    place_->lock.reset();
    place_->identity.clear();
  }
}

Share::Share(Share&& other) noexcept : place_(std::move(other.place_)) {}

Share& Share::operator=(Share&& other) noexcept {
  if (this != &other) {
    Share gone(std::move(*this));
    place_ = std::move(other.place_);
  }
  return *this;
}

DosError Join(std::shared_ptr<Place> place, std::string_view leaf, Share& share) {
  // A temporary names its leaf as spelt, so the leaves are told apart as spelt.
  const auto swept_leaf = [&place, leaf] {
    return std::find(place->swept_leaves.begin(), place->swept_leaves.end(), leaf) != place->swept_leaves.end();
  };
  if (!place->swept) {
    Sweep(*place->dir, leaf, false);
    place->swept = true;
    if (!IsListLeaf(leaf)) place->swept_leaves.emplace_back(leaf);
  } else if (!IsListLeaf(leaf) && !swept_leaf()) {
    Sweep(*place->dir, leaf, true);
    place->swept_leaves.emplace_back(leaf);
  }
  if (place->live == 0) {
    if (const DosError err = TakeOwnLock(*place); err != kOk) return err;
  }
  ++place->live;
  share = Share();
  share.place_ = std::move(place);
  return kOk;
}

}  // namespace platform::replacement
