/*
 * Puts a view's output under its final name only once the content has been flushed to disk.
 * OpenOutput creates a temporary file beside the target and records the stream and both names in
 * the ViewOutput. The caller writes through that stream and ends with CommitOutput, which needs it
 * open and moves the file over the target, or with DiscardOutput, which deletes it. Both clear the
 * stream, so discarding after a commit does nothing.
 */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "view/output.h"

namespace {

std::string LastErrorText() {
  char text[512] = {};
  const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      GetLastError(), 0, text, sizeof text, nullptr);
  std::string reason(text, length);
  // A system text such as "Access is denied." with CR LF behind it loses those three characters; a
  // failed lookup has length 0 and gets the fallback.
  while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
    reason.pop_back();
  return reason.empty() ? "unknown error" : reason;
}

}  // namespace

// Windows has no file-size signal: a write beyond a limit fails by itself.
void IgnoreFileSizeSignal() {}

bool OpenOutput(const std::string& name, ViewOutput& output, std::string& reason) {
  const size_t slash = name.find_last_of("/\\");
  const std::string dir = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const std::string stem = dir + "." + base + "." + std::to_string(GetCurrentProcessId()) + "-";
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    const std::string temp_name = stem + std::to_string(GetTickCount() + attempt) + ".tmp";
    // _O_EXCL turns a name already taken into EEXIST, which moves on to the next number.
    const int fd = _open(temp_name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) break;
    std::FILE* file = _fdopen(fd, "wb");
    if (file == nullptr) {
      reason = std::strerror(errno);
      _close(fd);
      DeleteFileA(temp_name.c_str());
      return false;
    }
    output.file = file;
    output.name = name;
    output.temp_name = temp_name;
    return true;
  }
  reason = std::strerror(errno);
  return false;
}

bool CommitOutput(ViewOutput& output, std::string& reason) {
  std::FILE* file = output.file;
  output.file = nullptr;
  bool ok = std::fflush(file) == 0 && std::ferror(file) == 0 && _commit(_fileno(file)) == 0;
  if (!ok) reason = std::strerror(errno);
  // Closed even after a failed flush, whose reason is then kept.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    reason = std::strerror(errno);
  }
  if (ok && !MoveFileExA(output.temp_name.c_str(), output.name.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
    reason = LastErrorText();
  }
  if (!ok) DeleteFileA(output.temp_name.c_str());
  return ok;
}

void DiscardOutput(ViewOutput& output) {
  if (output.file == nullptr) return;
  std::fclose(output.file);
  output.file = nullptr;
  DeleteFileA(output.temp_name.c_str());
}
