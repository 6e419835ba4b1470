/*
 * Turns DOS names in code page 437 into full UTF-16 paths in the "\\?\" form, and Windows text
 * back into bytes. FormName takes the drive's directory from CurrentDirectory, splits it below its
 * root, applies the parts of the name to it and joins the result. Windows takes a "\\?\" path as
 * it stands, so dots, trailing blanks and device names have to be dealt with here first. The
 * remembered directories live in the caller's Disk, and CurrentDirectory may update them while a
 * name is being formed.
 */
#include "platform/win32_names.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/dos_names.h"
#include "platform/platform.h"
#include "platform/win32_calls.h"
#include "screen/cp437.h"

namespace platform::win32 {

namespace {

// The length of the root of a full path in "\\?\" form, its final "\" included:
// "\\?\C:\" or "\\?\UNC\server\share\".
size_t RootLength(const std::wstring& path) {
  // The search starts behind the prefix: "\\?\C:\x" has its next "\" at 6, so the root is 7 long;
  // "\\?\UNC\srv\pub\x" starts at 8, passes the slashes at 11 and 15, and gives 16.
  size_t at = 4;
  int parts = 1;
  if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
    at = 8;
    parts = 2;
  }
  for (; parts > 0; --parts) {
    const size_t slash = path.find(L'\\', at);
    if (slash == std::wstring::npos) return path.size();
    at = slash + 1;
  }
  return at;
}

void EnsureSlash(std::wstring& path) {
  if (path.empty() || path.back() != L'\\') path += L'\\';
}

// Win32 names a reserved device by the part before any extension.
bool IsDeviceName(std::string_view part) {
  // The first dot counts, and blanks before it do not: "nul.tar.gz" and "con .txt" both name
  // devices.
  size_t stem = part.find('.');
  if (stem == std::string_view::npos) stem = part.size();
  while (stem > 0 && part[stem - 1] == ' ') --stem;
  std::string upper;
  for (size_t i = 0; i < stem; ++i) upper += AsciiUpper(part[i]);
  if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
      upper == "CONOUT$")
    return true;
  // COM0-COM9 and LPT0-LPT9, and with a superscript two (0xFD in code page 437).
  if (upper.size() == 4 && (upper.rfind("COM", 0) == 0 || upper.rfind("LPT", 0) == 0))
    return (upper[3] >= '0' && upper[3] <= '9') || upper[3] == '\xFD';
  return false;
}

bool IsInvalidPart(std::string_view part) {
  for (char c : part) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
    // accented letter would be refused.
    if (static_cast<unsigned char>(c) < 0x20 || std::strchr("<>:\"|?*", c) != nullptr) return true;
  }
  return false;
}

std::wstring FinalPath(HANDLE handle) {
  std::wstring path(512, L'\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const DWORD n = Sys().GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()), VOLUME_NAME_DOS);
    if (n == 0) return {};
    // On success n leaves out the final null; when the buffer is too small it is the size needed,
    // null included. So n below the size means the path is complete, and otherwise one larger try
    // follows.
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(n + 1);
  }
  return {};
}

}  // namespace

std::wstring Wide(std::string_view bytes) {
  std::wstring wide;
  if (bytes.empty()) return wide;
  const int size = static_cast<int>(bytes.size());
  wide.resize(bytes.size());
  // Each byte of code page 437 gives one UTF-16 unit, so a buffer of the same length is enough.
  const int n = MultiByteToWideChar(437, 0, bytes.data(), size, wide.data(), size);
  wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return wide;
}

// Never a look-alike: WC_NO_BEST_FIT_CHARS.
std::string Cp437(const wchar_t* wide, size_t length) {
  std::string bytes;
  if (length == 0) return bytes;
  const int size = static_cast<int>(length);
  const int n = WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, wide, size, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return bytes;
  bytes.resize(static_cast<size_t>(n));
  WideCharToMultiByte(437, WC_NO_BEST_FIT_CHARS, wide, size, bytes.data(), n, nullptr, nullptr);
  return bytes;
}

std::wstring Extended(const std::wstring& path) {
  // This test must come first, since the "\\?\" form also starts with the two backslashes of a
  // network path.
  if (path.rfind(L"\\\\?\\", 0) == 0) return path;
  if (path.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + path.substr(2);
  return L"\\\\?\\" + path;
}

std::wstring CurrentDirectory(Disk& disk, int slot) {
  DriveDirectory& dir = disk.dirs[static_cast<size_t>(slot)];
  if (dir.held != INVALID_HANDLE_VALUE) {
    std::wstring now = FinalPath(dir.held);
    // When the handle yields no path, the one remembered last stays in use.
    if (!now.empty()) dir.path = Extended(now);
  }
  if (dir.path.empty() && slot < kDrives) {
    // A drive not yet used starts where the process stands on it.
    const wchar_t drive[3] = {static_cast<wchar_t>(L'A' + slot), L':', L'\0'};
    wchar_t full[MAX_PATH];
    const DWORD n = Sys().GetFullPathNameW(drive, MAX_PATH, full, nullptr);
    dir.path = n > 0 && n < MAX_PATH ? Extended(full) : Extended(std::wstring(drive) + L"\\");
  }
  std::wstring path = dir.path;
  EnsureSlash(path);
  return path;
}

Name FormName(Disk& disk, std::string_view name) {
  Name out;
  out.slot = disk.drive;
  if (dos::HasDrive(name)) {
    out.slot = dos::DriveIndex(name[0]);
    if (out.slot < 0) {
      out.error = kPathNotFound;
      return out;
    }
    name.remove_prefix(2);
  }
  std::wstring base = CurrentDirectory(disk, out.slot);
  const size_t root = RootLength(base);
  // Cut to its root, the base gives the loop below no parts to start from.
  if (dos::FromRoot(name)) base.resize(root);

  std::vector<std::pair<std::wstring, Leaf>> parts;
  for (size_t at = root; at < base.size();) {
    size_t end = base.find(L'\\', at);
    if (end == std::wstring::npos) end = base.size();
    if (end > at) parts.emplace_back(base.substr(at, end - at), Leaf::kPlain);
    at = end + 1;
  }
  for (std::string_view part : dos::Parts(name)) {
    // Tested before the trimming, which would strip ".." to nothing and skip it as it does ".".
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    while (!part.empty() && (part.back() == '.' || part.back() == ' ')) part.remove_suffix(1);
    if (part.empty()) continue;
    const Leaf kind = IsInvalidPart(part) ? Leaf::kInvalid : IsDeviceName(part) ? Leaf::kDevice : Leaf::kPlain;
    parts.emplace_back(Wide(part), kind);
  }

  out.path = base.substr(0, root);
  out.leaf_at = out.path.size();
  for (size_t p = 0; p < parts.size(); ++p) {
    if (p + 1 == parts.size()) {
      out.leaf_at = out.path.size();
      out.leaf = parts[p].second;
      out.path += parts[p].first;
    } else {
      // Only the last part may be a device or invalid, and the caller learns that from leaf. One
      // that ".." has taken back is no longer in the list and does no harm.
      if (parts[p].second != Leaf::kPlain) {
        out.error = kPathNotFound;
        return out;
      }
      out.path += parts[p].first + L'\\';
    }
  }
  return out;
}

}  // namespace platform::win32
