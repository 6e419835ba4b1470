// Real files for tests: a scoped temporary directory, whole files written and
// read back, and snapshots of what stands on disk. Part of the test kit, which
// needs nothing of the program under test.
#pragma once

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
  std::string path;  // the directory's full name
  TempDir();         // makes the directory; throws when it cannot
  ~TempDir();        // removes it and all it holds, read-only entries too
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // The full name of an entry.
  std::string operator/(std::string_view name) const;
};

// Writes bytes to a file, creating or emptying it.
void WriteFile(const std::string& path, std::string_view bytes);
// The whole content of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
// True when anything stands at the path, a dangling link too.
bool PathExists(const std::string& path);
// Makes a file read-only the DOS way: no write bit for anybody.
void MakeReadOnly(const std::string& path);
// A file that opens but fails at its first read: the kernel refuses a read of
// a process's own memory at address 0. Empty when this kernel reads it. For
// runs of a real binary; in-process tests fail the read through the table
// of system calls instead (calls.h).
std::string FileThatFailsToRead();
// The full name of a program found on PATH; empty when there is none.
std::string FindOnPath(std::string_view program);

// The names in a directory, sorted; "." and ".." left out.
std::vector<std::string> DirectoryNames(const std::string& dir);
// What stands at a path: absent, a directory and its names, a symbolic link
// and its target, a FIFO or device, or a file's mode and bytes.
std::string EntryState(const std::string& path);
// Every entry under `root`, by its path relative to root, with its state.
std::map<std::string, std::string> TreeSnapshot(const std::string& root);

#ifndef _WIN32
// A file-size limit for this process while it lives: writes beyond it fail
// with EFBIG instead of raising SIGXFSZ, as on a full disk. It holds for the
// whole process, so nothing else should write files meanwhile.
struct FileSizeLimit {
  rlimit old{};                         // the limit before, put back at the end
  void (*old_handler)(int) = nullptr;   // SIGXFSZ's handler before
  explicit FileSizeLimit(rlim_t bytes);  // sets the limit, SIGXFSZ ignored
  ~FileSizeLimit();                     // puts both back
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
};
#endif
