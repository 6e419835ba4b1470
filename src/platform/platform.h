// The platform layer: DOS-style files, the console's terminal and the process.
// One implementation per platform, chosen at build time (posix.cc on Linux).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "util/screen.h"
#include "platform/ansi.h"

namespace platform {

// DOS error numbers, as the run-time error line and the exit code give them.
inline constexpr int kOk = 0;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kReadFault = 100;
inline constexpr int kWriteFault = 101;

// The current drive and directory that relative names start from. Owned by
// one run, so runs in one process never disturb each other.
struct Disk {
  intptr_t cwd = -1;  // -1: the process's own current directory
  Disk() = default;
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;
  ~Disk();
};

// An open file. A replacement (CreateReplacement) also knows its final name.
struct File {
  intptr_t fd = -1;
  intptr_t dir = -1;       // replacement: the directory it lives in
  std::string temp_name;   // replacement: its name there until committed
  std::string final_name;  // replacement: the name it takes when committed
  File() = default;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();
};

enum class Access { kRead, kReadWrite };

// Names use DOS syntax: "\" and "/" both separate, a letter and ":" name a
// drive, and a part that is absent exactly matches an entry that differs in
// ASCII case only. Only regular files open; the read-only attribute (no write
// bit for anybody) refuses writing and erasing to every user.

// Opens an existing file without creating it. Returns 0 or a DOS error number.
int Open(Disk& disk, std::string_view name, Access access, File& file);
// Reads up to `size` bytes; `got` 0 with result 0 means the end of the file.
int Read(File& file, char* buffer, size_t size, size_t& got);
// Writes all of `size` bytes or fails with 101.
int Write(File& file, const char* data, size_t size);
// Closes the file; a replacement not yet committed is discarded.
int Close(File& file);
// Erases a file.
int Erase(Disk& disk, std::string_view name);
// Makes a drive current. There are no drives on POSIX: this always fails.
int SelectDrive(Disk& disk, char letter);
// Makes a directory current for the names that follow.
int ChangeDir(Disk& disk, std::string_view name);

// Creates a file that takes the place of `name` only when committed, so that
// nobody ever sees it half written. Fails as creating `name` itself would: 3 for
// a missing directory, 5 for a read-only file or a directory of that name.
int CreateReplacement(Disk& disk, std::string_view name, File& file);
// Closes the replacement and puts it in place of its final name.
int CommitReplacement(File& file);
// Closes the replacement and removes it; the old file, if any, stays.
void DiscardReplacement(File& file);

// The names of the entries of a directory, "." and ".." left out.
int ListDirectory(Disk& disk, std::string_view name, std::vector<std::string>& names);

// Free memory for the program in bytes, as the OS reports what is available.
uint64_t FreeMemory();

// Writes to the standard output stream; failures are ignored.
void WriteStdout(std::string_view text);

// The controlling terminal that shows the screen model; fd -1 when there is none.
struct Terminal {
  intptr_t fd = -1;
  AnsiState state;
  Terminal() = default;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal();
};

// Opens the controlling terminal (never standard output); none is no failure.
void OpenTerminal(Terminal& terminal);
// Draws what changed in the model and puts the cursor where the model has it.
void Present(Terminal& terminal, Screen& screen);
// Last drawing at exit: the cursor as in the model, the default text colour.
void FinishTerminal(Terminal& terminal, Screen& screen);

}  // namespace platform
