// Helpers for tests against real files: the test kit's temporary directories
// and files (kit/files.h), and a disk of the platform layer for one test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/files.h"

// The state of each named entry (see EntryState) when it was taken.
struct Snapshot {
  std::vector<std::string> paths;   // the entries, as named
  std::vector<std::string> states;  // their states then, in the same order
};
Snapshot TakeSnapshot(const std::vector<std::string>& paths);
// Every entry of the snapshot is as it was when it was taken.
testing::AssertionResult Unchanged(const Snapshot& before);

#include "platform/platform.h"

namespace platform {
// A DOS error in a test's message: its number.
inline void PrintTo(DosError error, std::ostream* os) { *os << Number(error); }
}  // namespace platform

// A disk of its own for one test, starting at the process's current directory.
struct TestDisk {
  platform::DiskHandle handle = platform::NewDisk();  // the disk, made when the test starts
  operator platform::Disk&() { return *handle; }       // where a run wants a disk
};
