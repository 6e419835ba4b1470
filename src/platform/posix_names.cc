/*
 * Resolves a DOS name against the disk's directory descriptor, trying the cheap way first: one
 * fstatat of the whole name with its slashes turned. Only when that fails does Resolve walk the
 * parts, stating each as spelt and listing its parent directory for a match in another case if it
 * is absent. The path grows from the spellings found on disk, so each part is looked up under its
 * parent's real name.
 */
#include "platform/posix_names.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos_names.h"
#include "platform/errors.h"
#include "platform/platform.h"
#include "platform/posix_calls.h"

namespace platform::posix {

namespace {

// Looks for an entry of `dir` equal to `part` ignoring ASCII case; the first
// in byte order when there are several, so the choice never varies.
bool FindIgnoringCase(int base, const std::string& dir, std::string_view part, std::string& found) {
  const int fd = Sys().openat(base, dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  const Listing listing{Sys().fdopendir(fd)};
  // On success the stream owns the descriptor and closedir closes both; only on failure is it
  // still ours to close.
  if (listing.stream == nullptr) {
    Sys().close(fd);
    return false;
  }
  bool any = false;
  while (const dirent* entry = Sys().readdir(listing.stream)) {
    const std::string_view entry_name(entry->d_name);
    // With "README" and "ReadMe" both listed for "readme", "README" wins in either order, since
    // 'E' sorts before 'e'.
    if (dos::SameIgnoringCase(entry_name, part) && (!any || entry_name < found)) {
      found = entry_name;
      any = true;
    }
  }
  return any;
}

std::string Join(const std::string& dir, std::string_view part) {
  if (dir.empty()) return std::string(part);
  if (dir.back() == '/') return dir + std::string(part);
  return dir + '/' + std::string(part);
}

}  // namespace

Listing::~Listing() {
  if (stream != nullptr) Sys().closedir(stream);
}

Resolved Resolve(const Disk& disk, std::string_view name) {
  Resolved r;
  if (dos::HasDrive(name)) {
    r.error = kPathNotFound;
    return r;
  }
  const int base = disk.dir;
  // Set ahead for the successful returns; the error returns leave it true, so error has to be read
  // first.
  r.exists = true;
  r.path.assign(name);
  std::replace(r.path.begin(), r.path.end(), '\\', '/');
  if (!r.path.empty() && Sys().fstatat(base, r.path.c_str(), &r.st, 0) == 0) return r;

  r.path.clear();
  if (dos::FromRoot(name)) r.path = '/';
  const std::vector<std::string_view> parts = dos::Parts(name);
  for (size_t p = 0; p < parts.size(); ++p) {
    const std::string_view part = parts[p];
    const bool last = p + 1 == parts.size();
    std::string candidate = Join(r.path, part);
    if (Sys().fstatat(base, candidate.c_str(), &r.st, 0) != 0) {
      if (const DosError err = ErrorOf(kLookUp, errno); err != kFileNotFound) {
        r.error = err;
        return r;
      }
      std::string found;
      const bool listed = FindIgnoringCase(base, r.path, part, found);
      // Erased since it was listed (another run's sweep), or a link to
      // nothing: missing, under the name it had.
      if (listed) candidate = Join(r.path, found);
      if (!listed || Sys().fstatat(base, candidate.c_str(), &r.st, 0) != 0) {
        if (!last) {
          r.error = Noted(kPathNotFound, ENOENT);
          return r;
        }
        // With only "sub" on disk, "Sub\New.txt" ends here as "sub/New.txt", with no error, ready
        // to be created.
        r.path = std::move(candidate);
        r.exists = false;
        return r;
      }
    }
    // The fstatat calls follow links, so a link to a directory passes.
    if (!last && !S_ISDIR(r.st.st_mode)) {
      r.error = Noted(kPathNotFound, ENOTDIR);
      return r;
    }
    r.path = std::move(candidate);
  }
  if (r.path.empty()) r.exists = false;
  return r;
}

}  // namespace platform::posix
