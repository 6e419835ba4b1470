// Helpers for tests against real files: a scoped temporary directory.
#pragma once

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <map>
#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it when the test ends.
struct TempDir {
  std::string path;
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The full name of an entry.
  std::string operator/(std::string_view name) const;
};

// Writes bytes to a file, creating or emptying it.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool PathExists(const std::string& path);
// Makes a file read-only the DOS way: no write bit for anybody.
void MakeReadOnly(const std::string& path);
// A file that opens but fails at its first read: the kernel refuses a read of
// a process's own memory at address 0. Empty when this kernel reads it. For
// runs of the real binary; in-process tests fail the read through the table
// of system calls instead (calls.h).
std::string FileThatFailsToRead();

// The names in a directory, sorted; "." and ".." left out.
std::vector<std::string> DirectoryNames(const std::string& dir);
// What stands at a path: absent, a directory and its names, a symbolic link
// and its target, a FIFO or device, or a file's mode and bytes.
std::string EntryState(const std::string& path);
// Every entry under `root`, by its path relative to root, with its state.
std::map<std::string, std::string> TreeSnapshot(const std::string& root);

// The state of each named entry (see EntryState) when it was taken.
struct Snapshot {
  std::vector<std::string> paths;
  std::vector<std::string> states;
};
Snapshot TakeSnapshot(const std::vector<std::string>& paths);
// Every entry of the snapshot is as it was when it was taken.
testing::AssertionResult Unchanged(const Snapshot& before);

#ifndef _WIN32
// A file-size limit for this process while it lives: writes beyond it fail
// with EFBIG instead of raising SIGXFSZ, as on a full disk. It holds for the
// whole process, so nothing else should write files meanwhile.
struct FileSizeLimit {
  rlimit old{};
  void (*old_handler)(int) = nullptr;
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
#endif

#include "platform/platform.h"

// A disk of its own for one test, starting at the process's current directory.
struct TestDisk {
  platform::DiskHandle handle = platform::NewDisk();
  operator platform::Disk&() { return *handle; }
};
