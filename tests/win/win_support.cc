/*
 * Gives the Windows tests scratch directories, fixture files and a second copy of the test program
 * to talk to. StartChild runs the program's own executable with pipes as its standard input and
 * output, and RunChildMode is the side that answers in that process. In the waiting modes a test
 * reads "ready" with ReadLine, does its work, then calls WaitChild, which closes the input and so
 * lets the child end.
 */
#include "win_support.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "platform/platform.h"

WinTempDir::WinTempDir() {
  wchar_t base[MAX_PATH + 1];
  const DWORD n = GetTempPathW(MAX_PATH + 1, base);
  if (n == 0 || n > MAX_PATH) throw std::runtime_error("no temporary directory");
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    // The process id keeps parallel runs apart, and the counter, shared by all objects, keeps one
    // run's directories apart: process 4321 tries uploads-win-4321-1, then uploads-win-4321-2. The
    // base already ends in a backslash.
    path = std::wstring(base) + L"uploads-win-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++counter);
    if (CreateDirectoryW(path.c_str(), nullptr)) return;
  }
  throw std::runtime_error("CreateDirectoryW failed");
}

namespace {
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &entry);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = entry.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = dir + L"\\" + name;
      // DeleteFileW and RemoveDirectoryW refuse read-only entries. The directory test below uses
      // the attributes the search found, so clearing them here does not affect it.
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        DeleteFileW(full.c_str());
      }
    } while (FindNextFileW(find, &entry));
    // An open search handle would keep RemoveDirectoryW from removing the directory.
    FindClose(find);
  }
  RemoveDirectoryW(dir.c_str());
}
}  // namespace

WinTempDir::~WinTempDir() { RemoveTree(path); }

std::wstring WinTempDir::operator/(std::wstring_view name) const { return path + L"\\" + std::wstring(name); }

std::string Dos(const std::wstring& name) {
  // CP437 has one byte for each character, so the UTF-16 length is enough room.
  std::string bytes(name.size(), '\0');
  WideCharToMultiByte(437, 0, name.data(), static_cast<int>(name.size()), bytes.data(),
                      static_cast<int>(bytes.size()), nullptr, nullptr);
  return bytes;
}

void PutFile(const std::wstring& path, std::string_view bytes) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot create a fixture file");
  DWORD n = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
  CloseHandle(file);
}

std::string FileBytes(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char buffer[4096];
  DWORD n = 0;
  while (ReadFile(file, buffer, sizeof buffer, &n, nullptr) && n > 0) bytes.append(buffer, n);
  CloseHandle(file);
  return bytes;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::vector<std::wstring> Entries(const std::wstring& dir) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW entry;
  const HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

void SetReadOnly(const std::wstring& path) { SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY); }

Child StartChild(const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE in_read = nullptr, in_write = nullptr, out_read = nullptr, out_write = nullptr;
  if (!CreatePipe(&in_read, &in_write, &inherit, 0) || !CreatePipe(&out_read, &out_write, &inherit, 0))
    throw std::runtime_error("CreatePipe failed");
  // The child must not inherit the test's ends. With its own copy of in_write it would hold its
  // input open and never see the end after the test closes it.
  SetHandleInformation(in_write, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(out_read, HANDLE_FLAG_INHERIT, 0);
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  // CreateProcessW may write into the command line, so it needs a mutable buffer; the quotes keep
  // a program path with spaces as one word.
  std::wstring command = L"\"" + std::wstring(self) + L"\" " + arguments;
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = in_read;
  start.hStdOutput = out_write;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &info))
    throw std::runtime_error("CreateProcessW failed");
  CloseHandle(info.hThread);
  // The child has its own copies now. While the test kept out_write open, ReadLine could not see
  // the end of output after the child exits.
  CloseHandle(in_read);
  CloseHandle(out_write);
  return Child{info.hProcess, in_write, out_read};
}

// Reads one byte at a time so that nothing after the line end is taken from the pipe; at the end
// of output it returns what it has.
std::string ReadLine(Child& child) {
  std::string line;
  char c = 0;
  DWORD n = 0;
  while (ReadFile(child.output, &c, 1, &n, nullptr) && n == 1 && c != '\n') line += c;
  return line;
}

DWORD WaitChild(Child& child) {
  // Must come before the wait, since a child in WaitForTheTest ends only when its input closes. A
  // test that closes the input itself has to set it to null first.
  if (child.input) CloseHandle(child.input);
  WaitForSingleObject(child.process, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(child.process, &code);
  CloseHandle(child.process);
  CloseHandle(child.output);
  child = Child{};
  return code;
}

namespace {

// Writes straight to the handle, so nothing stays in a buffer while the child waits.
void Say(const std::string& line) {
  const std::string text = line + "\n";
  DWORD n = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
}

// Blocks until the test closes the child's standard input.
void WaitForTheTest() {
  char c = 0;
  DWORD n = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &c, 1, &n, nullptr) && n == 1) {
  }
}

// Starts a list in `dir` and leaves it unfinished.
int BeginList(const char* dir, platform::FileHandle& file, platform::DiskHandle& disk) {
  // The caller owns both handles, so the unfinished list stays open after the return; codes 10 to
  // 12 tell which step failed.
  disk = platform::NewDisk();
  if (platform::SelectDrive(*disk, dir[0]) != platform::kOk || platform::ChangeDir(*disk, dir) != platform::kOk)
    return 10;
  if (platform::CreateReplacement(*disk, "UPLOADS.9", file) != platform::kOk) return 11;
  if (platform::Write(*file, "half", 4) != platform::kOk) return 12;
  return 0;
}

}  // namespace

int RunChildMode(int argc, char** argv) {
  if (argc < 2) return -1;
  const std::string mode = argv[1];
  if (mode == "--child-arguments") {
    // Each word in hexadecimal, so that no byte is lost on the way.
    std::string line;
    for (const std::string& word : platform::Arguments(argc, argv)) {
      char hex[3];
      for (unsigned char c : word) {
        // Through unsigned char, byte 0x82 gives 82 and not a sign-extended FFFFFF82, which would
        // not fit the buffer.
        std::snprintf(hex, sizeof hex, "%02X", c);
        line += hex;
      }
      line += ' ';
    }
    Say(line);
    return 0;
  }
  if (mode == "--child-wait") {
    Say("ready");
    WaitForTheTest();
    return 0;
  }
  if ((mode == "--child-hold" || mode == "--child-stop") && argc == 3) {
    platform::GuardSignals();  // as the utility's main does
    platform::DiskHandle disk;
    platform::FileHandle file;
    if (const int err = BeginList(argv[2], file, disk); err != 0) return err;
    if (mode == "--child-hold") {
      Say("ready");
      WaitForTheTest();
      return 0;
    }
    // Ctrl+C on a console of its own: the handler ends the process.
    FreeConsole();
    if (!AllocConsole()) return 20;
    // Group 0 means every process on the console, which is why the child first left the one it
    // had.
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) return 21;
    // The handler runs on a thread of its own, so this one has to stay alive meanwhile.
    Sleep(60000);
    return 22;  // the handler did not end the run
  }
  return -1;
}
