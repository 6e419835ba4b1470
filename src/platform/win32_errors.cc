// The Windows table of errors: GetLastError() by step. The first row that
// holds wins; a step with no row that holds gets 5, as a sharing or lock
// violation and whatever else refuses. Windows shares its first error numbers
// with DOS.
#include <windows.h>

#include <string>

#include "platform/errors.h"
#include "platform/platform.h"

namespace platform {

namespace {

// The steps where an error keeps the meaning it has for DOS.
constexpr uint32_t kPlain = kLookUp | kOpen | kEntry | kCreate;

constexpr ErrorRow kTable[] = {
    // The end of a file, or of a listing, is no failure.
    {ERROR_HANDLE_EOF, kRead, kOk},
    {ERROR_NO_MORE_FILES, kListNext, kOk},
    {kAnyError, kRead | kListNext, kReadFault},
    {kAnyError, kWrite | kClose | kFlush, kWriteFault},
    // A drive's root may hold no entry at all.
    {ERROR_FILE_NOT_FOUND, kList, kOk},
    // A link that leads nowhere.
    {ERROR_FILE_NOT_FOUND, kLinkTarget, kFileNotFound},
    {ERROR_PATH_NOT_FOUND, kLinkTarget, kFileNotFound},
    // A directory that cannot be entered is not there, unless refused.
    {ERROR_ACCESS_DENIED, kEnter, kAccessDenied},
    {kAnyError, kEnter, kPathNotFound},
    // The directory of a new list is missing, not the list.
    {ERROR_FILE_NOT_FOUND, kCreate, kPathNotFound},
    {ERROR_FILE_NOT_FOUND, kPlain, kFileNotFound},
    // A name that leads nowhere.
    {ERROR_PATH_NOT_FOUND,       kPlain | kList, kPathNotFound},
    {ERROR_INVALID_DRIVE,        kPlain | kList, kPathNotFound},
    {ERROR_NOT_READY,            kPlain | kList, kPathNotFound},
    {ERROR_BAD_NETPATH,          kPlain | kList, kPathNotFound},
    {ERROR_BAD_NET_NAME,         kPlain | kList, kPathNotFound},
    {ERROR_INVALID_NAME,         kPlain | kList, kPathNotFound},
    {ERROR_BAD_PATHNAME,         kPlain | kList, kPathNotFound},
    {ERROR_FILENAME_EXCED_RANGE, kPlain | kList, kPathNotFound},
    {ERROR_DIRECTORY,            kPlain | kList, kPathNotFound},
    // A full disk.
    {ERROR_DISK_FULL,            kPlain | kPlace, kWriteFault},
    {ERROR_HANDLE_DISK_FULL,     kPlain | kPlace, kWriteFault},
    {ERROR_NOT_ENOUGH_QUOTA,     kPlain | kPlace, kWriteFault},
    {ERROR_TOO_MANY_OPEN_FILES, kPlain | kOpenInput | kList, kTooManyOpenFiles},
    // A work file that cannot be reached or made is simply not there.
    {ERROR_FILE_NOT_FOUND,       kOpenInput, kFileNotFound},
    {ERROR_PATH_NOT_FOUND,       kOpenInput, kFileNotFound},
    {ERROR_INVALID_DRIVE,        kOpenInput, kFileNotFound},
    {ERROR_NOT_READY,            kOpenInput, kFileNotFound},
    {ERROR_BAD_NETPATH,          kOpenInput, kFileNotFound},
    {ERROR_BAD_NET_NAME,         kOpenInput, kFileNotFound},
    {ERROR_INVALID_NAME,         kOpenInput, kFileNotFound},
    {ERROR_BAD_PATHNAME,         kOpenInput, kFileNotFound},
    {ERROR_FILENAME_EXCED_RANGE, kOpenInput, kFileNotFound},
    {ERROR_DIRECTORY,            kOpenInput, kFileNotFound},
    {ERROR_DISK_FULL,            kOpenInput, kFileNotFound},
    {ERROR_HANDLE_DISK_FULL,     kOpenInput, kFileNotFound},
    {ERROR_NOT_ENOUGH_QUOTA,     kOpenInput, kFileNotFound},
    // A listing that fails on the way leads nowhere.
    {ERROR_DISK_FULL,            kList, kPathNotFound},
    {ERROR_HANDLE_DISK_FULL,     kList, kPathNotFound},
    {ERROR_NOT_ENOUGH_QUOTA,     kList, kPathNotFound},
};

}  // namespace

DosError ErrorOf(Step step, unsigned long system) { return Noted(ErrorIn(kTable, step, system), system); }

// The system's message table, in the language it chooses, as UTF-8. A
// look-up of text, like the conversions of code page 437: not a step of the
// run, so called directly.
std::string SystemText(unsigned long system) {
  if (system == 0) return {};
  wchar_t words[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(system), 0, words, sizeof words / sizeof words[0], nullptr);
  // The message ends with its stop and a line end.
  while (length > 0 && (words[length - 1] == L'\r' || words[length - 1] == L'\n' || words[length - 1] == L' ' ||
                        words[length - 1] == L'.'))
    --length;
  if (length == 0) return {};
  const int size = WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) WideCharToMultiByte(CP_UTF8, 0, words, static_cast<int>(length), text.data(), size, nullptr, nullptr);
  return text;
}

}  // namespace platform
