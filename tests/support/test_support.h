// Helpers for tests against real files: the test kit's temporary directories
// and files (kit/files.h), and a disk of the platform layer for one test.
#pragma once

#include "kit/files.h"
#include "platform/platform.h"

// A disk of its own for one test, starting at the process's current directory.
struct TestDisk {
  platform::DiskHandle handle = platform::NewDisk();  // the disk, made when the test starts
  operator platform::Disk&() { return *handle; }       // where a run wants a disk
};
