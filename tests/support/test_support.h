// Helpers for tests against real files: a scoped temporary directory.
#pragma once

#include <string>
#include <string_view>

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
// a process's own memory at address 0. Empty when this kernel reads it.
std::string FileThatFailsToRead();

#include "platform/platform.h"

// A disk of its own for one test, starting at the process's current directory.
struct TestDisk {
  platform::DiskHandle handle = platform::NewDisk();
  operator platform::Disk&() { return *handle; }
};
