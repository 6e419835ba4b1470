// The file of --output: written under a temporary name in its own directory
// and renamed over the old one only once it is complete, so a reader of the
// board's web page sees the old page or the new one, never a part.
// One implementation per platform, chosen in CMake.
#pragma once

#include <cstdio>
#include <string>

// A file being written under its temporary name.
struct ViewOutput {
  std::FILE* file = nullptr;  // open on the temporary; null once committed or discarded
  std::string name;           // the name it gets when complete
  std::string temp_name;      // the name it has until then
};

// Makes a file-size limit a write error (EFBIG) instead of a signal that
// would end the run with the temporary left behind.
void IgnoreFileSizeSignal();

// Creates the temporary for `name` beside it, with the old file's
// permissions (or the usual ones for a new file). On POSIX a signal that
// ends the run removes it. False, with the system's reason, when it cannot.
bool OpenOutput(const std::string& name, ViewOutput& output, std::string& reason);

// Writes out, syncs and closes the temporary and renames it to its name.
// False, with the system's reason and the temporary removed, when any of
// that fails; the old file then stays as it was.
bool CommitOutput(ViewOutput& output, std::string& reason);

// Closes and removes the temporary; the old file stays. Does nothing once
// committed or discarded.
void DiscardOutput(ViewOutput& output);
