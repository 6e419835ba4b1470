// Helpers for the tests of the Windows layer: a scoped directory, files by
// their Windows names, and this test program started again as a child.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// A fresh directory under the system's temporary directory, removed with
// everything in it (read-only files too) when the test ends.
struct WinTempDir {
  std::wstring path;  // full, no final "\"
  WinTempDir();   // creates it
  ~WinTempDir();  // removes it
  WinTempDir(const WinTempDir&) = delete;
  WinTempDir& operator=(const WinTempDir&) = delete;
  // The full name of an entry.
  std::wstring operator/(std::wstring_view name) const;
};

// A Windows name as the CP437 bytes the layer takes.
std::string Dos(const std::wstring& name);
// Creates or empties a file and writes bytes to it.
void PutFile(const std::wstring& path, std::string_view bytes);
// The whole content of a file; empty when it cannot be read.
std::string FileBytes(const std::wstring& path);
// True when something of that name is there.
bool Exists(const std::wstring& path);
// The names in a directory, sorted, "." and ".." left out.
std::vector<std::wstring> Entries(const std::wstring& dir);
// Sets the read-only attribute.
void SetReadOnly(const std::wstring& path);

// This test program run again with `arguments` (a command line's tail), its
// standard input and output pipes to the test.
struct Child {
  HANDLE process = nullptr;
  HANDLE input = nullptr;   // the child's standard input; closing it lets the child go on
  HANDLE output = nullptr;  // the child's standard output
};
// Starts the child; it runs until its mode is done (see RunChildMode).
Child StartChild(const std::wstring& arguments);
// Reads the child's output up to and without the next line end.
std::string ReadLine(Child& child);
// Waits for the child to end and gives its exit code; closes its handles.
DWORD WaitChild(Child& child);

// Runs a child mode when the command line asks for one (--child-wait: says
// "ready" and waits for its input to close); otherwise returns -1.
int RunChildMode(int argc, char** argv);
