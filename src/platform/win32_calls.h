// The system calls of the Windows platform layer. The layer calls the system
// only through this table, so a test can make any one call fail with a real
// error number (GetLastError), as posix_calls.h does on POSIX. The text
// conversions of code page 437 and the locks cannot fail, and the words of
// an error (FormatMessageW) are no step of a run: those are called directly.
#pragma once

#include <windows.h>

namespace platform::win32 {

// name, result, what it returns on a failure, parameters
#define UPLOADS_WIN32_CALLS(X)                                                                                   \
  X(CreateFileW, HANDLE, INVALID_HANDLE_VALUE,                                                                   \
    (LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,     \
     HANDLE model))                                                                                              \
  X(ReadFile, BOOL, FALSE, (HANDLE file, LPVOID buffer, DWORD size, LPDWORD got, LPOVERLAPPED overlapped))       \
  X(WriteFile, BOOL, FALSE, (HANDLE file, LPCVOID data, DWORD size, LPDWORD done, LPOVERLAPPED overlapped))      \
  X(CloseHandle, BOOL, FALSE, (HANDLE handle))                                                                   \
  X(DeleteFileW, BOOL, FALSE, (LPCWSTR name))                                                                    \
  X(MoveFileExW, BOOL, FALSE, (LPCWSTR from, LPCWSTR to, DWORD flags))                                           \
  X(FlushFileBuffers, BOOL, FALSE, (HANDLE file))                                                                \
  X(GetFileAttributesW, DWORD, INVALID_FILE_ATTRIBUTES, (LPCWSTR name))                                          \
  X(FindFirstFileExW, HANDLE, INVALID_HANDLE_VALUE,                                                              \
    (LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS search, LPVOID filter,           \
     DWORD flags))                                                                                               \
  X(FindNextFileW, BOOL, FALSE, (HANDLE find, LPWIN32_FIND_DATAW data))                                          \
  X(FindClose, BOOL, FALSE, (HANDLE find))                                                                       \
  X(GetFileInformationByHandle, BOOL, FALSE, (HANDLE file, LPBY_HANDLE_FILE_INFORMATION info))                   \
  X(GetFileType, DWORD, FILE_TYPE_UNKNOWN, (HANDLE file))                                                        \
  X(SetFileInformationByHandle, BOOL, FALSE,                                                                     \
    (HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID info, DWORD size))                                      \
  X(GetFinalPathNameByHandleW, DWORD, 0, (HANDLE file, LPWSTR path, DWORD size, DWORD flags))                    \
  X(GetFullPathNameW, DWORD, 0, (LPCWSTR name, DWORD size, LPWSTR full, LPWSTR * part))                          \
  X(GetCurrentDirectoryW, DWORD, 0, (DWORD size, LPWSTR path))                                                   \
  X(GetDriveTypeW, UINT, DRIVE_UNKNOWN, (LPCWSTR root))                                                          \
  X(GetCurrentProcessId, DWORD, 0, ())                                                                           \
  X(QueryPerformanceCounter, BOOL, FALSE, (LARGE_INTEGER * now))                                                 \
  X(GlobalMemoryStatusEx, BOOL, FALSE, (LPMEMORYSTATUSEX status))                                                \
  X(GetCommandLineW, LPWSTR, nullptr, ())                                                                        \
  X(GetStdHandle, HANDLE, INVALID_HANDLE_VALUE, (DWORD which))                                                   \
  X(GetEnvironmentVariableW, DWORD, 0, (LPCWSTR name, LPWSTR value, DWORD size))                                 \
  X(SetConsoleCtrlHandler, BOOL, FALSE, (PHANDLER_ROUTINE handler, BOOL add))                                    \
  X(GetConsoleMode, BOOL, FALSE, (HANDLE console, LPDWORD mode))                                                 \
  X(GetConsoleScreenBufferInfo, BOOL, FALSE, (HANDLE console, PCONSOLE_SCREEN_BUFFER_INFO info))                 \
  X(FillConsoleOutputCharacterW, BOOL, FALSE, (HANDLE console, WCHAR c, DWORD cells, COORD at, LPDWORD done))    \
  X(FillConsoleOutputAttribute, BOOL, FALSE, (HANDLE console, WORD attribute, DWORD cells, COORD at, LPDWORD done)) \
  X(WriteConsoleOutputCharacterW, BOOL, FALSE,                                                                   \
    (HANDLE console, LPCWSTR glyphs, DWORD cells, COORD at, LPDWORD done))                                       \
  X(WriteConsoleOutputAttribute, BOOL, FALSE,                                                                    \
    (HANDLE console, const WORD* attributes, DWORD cells, COORD at, LPDWORD done))                               \
  X(SetConsoleCursorPosition, BOOL, FALSE, (HANDLE console, COORD at))                                           \
  X(SetConsoleTextAttribute, BOOL, FALSE, (HANDLE console, WORD attribute))                                      \
  X(WriteConsoleW, BOOL, FALSE, (HANDLE console, const VOID* text, DWORD size, LPDWORD done, LPVOID reserved))

// One function pointer for each entry of the list above, in the list's order. win32_calls.cc fills
// a constant of this type by position from the same list, so a new entry in the list adds both the
// member and its value, while a member added here by hand would shift or lack its value. It has to
// stay a plain aggregate for that. It is also copied whole, by the active table and by CallsGuard,
// so it should hold nothing that a member-by-member copy would not carry over.
struct Calls {
// The entry for CloseHandle becomes "BOOL(WINAPI* CloseHandle) (HANDLE handle);". The parameters
// come with their own parentheses, which keeps the commas between them from splitting the macro's
// arguments; a call without parameters passes "()". WINAPI gives the pointer the calling
// convention of the system's functions, and a test's replacement must be declared with it too. The
// failure value plays no part in this expansion, but the list passes four arguments, so the macro
// must accept it.
#define UPLOADS_CALL_MEMBER(name, result, failed, params) result(WINAPI* name) params;
  // No semicolon follows, since each member brings its own. The types in the list must match the
  // Windows headers exactly: function pointers do not convert into one another, so a DWORD where
  // the system takes a WORD stops the build when the table is filled.
  UPLOADS_WIN32_CALLS(UPLOADS_CALL_MEMBER)
#undef UPLOADS_CALL_MEMBER
};

// The table the layer calls through; a test may change its entries.
Calls& ActiveCalls();
// The system's own calls.
const Calls& SystemCalls();
// The table as the layer calls it.
inline const Calls& Sys() { return ActiveCalls(); }

// Puts the system's own calls back when it goes out of scope.
struct CallsGuard {
  // A copy by value of the table as it stands when the guard is made, so the guard has to come
  // before the first change to an entry. What it keeps is the active table, not SystemCalls(): a
  // guard made after CloseHandle was replaced brings that replacement back, and only an outer
  // guard made earlier undoes it.
  Calls saved = ActiveCalls();
  // Writes all entries back into the one table that Sys() refers to, so the next call through it
  // already uses them. Being a destructor, it also runs on an early return or when an exception
  // unwinds the scope, and nested guards end in reverse order, the innermost first. The assignment
  // takes no lock, so no other thread may be calling through the table at that moment.
  ~CallsGuard() { ActiveCalls() = saved; }
};

}  // namespace platform::win32
