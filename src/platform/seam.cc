// The calls of the seam that take a name. A name that names nothing gets one
// answer on every platform, here, before a half sees it: the empty name is
// not there, and one that holds a NUL byte leads nowhere, since no system can
// form it. Two more are decided here so that no half rewrites them: a part of
// blanks and dots only, which Win32 would strip to the directory before it,
// and a ".." after a part that is no directory, which Win32 would take back
// by the text alone where POSIX finds the part first.
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/half.h"
#include "platform/platform.h"

namespace platform {

namespace {

enum class Reach {
  kNamed,    // a half may form it
  kEmpty,    // names nothing: the empty name, or its last part stripped to nothing
  kNowhere,  // leads nowhere: a NUL byte, or a directory on the way that is not there
};

Reach Reaching(Disk& disk, std::string_view name) {
  if (name.empty()) return Reach::kEmpty;
  if (dos::HoldsNul(name)) return Reach::kNowhere;
  const std::vector<std::string_view> parts = dos::Parts(dos::HasDrive(name) ? name.substr(2) : name);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (dos::StripsToNothing(parts[i])) return i + 1 == parts.size() ? Reach::kEmpty : Reach::kNowhere;
  }
  // Each ".." goes back from the last part before it that is neither "." nor
  // "..", which must be a directory; a ".." with none (from the start, or
  // from the root, whose parent is itself) needs nothing.
  for (size_t i = 1; i < parts.size(); ++i) {
    if (parts[i] != "..") continue;
    size_t from = i;
    while (from > 0 && parts[from - 1] == ".") --from;
    if (from == 0 || parts[from - 1] == "..") continue;
    const std::string_view before = name.substr(0, static_cast<size_t>(parts[from - 1].end() - name.begin()));
    if (half::Look(disk, before) != Standing::kDirectory) return Reach::kNowhere;
  }
  return Reach::kNamed;
}

// What a call that gives a DOS error answers for a name that a half may not form.
DosError Unnamed(Reach reach, DosError empty, DosError nowhere) { return reach == Reach::kEmpty ? empty : nowhere; }

}  // namespace

DosError Open(Disk& disk, std::string_view name, Access access, FileHandle& file) {
  const Reach reach = Reaching(disk, name);
  if (reach != Reach::kNamed) return Unnamed(reach, kFileNotFound, kPathNotFound);
  return half::Open(disk, name, access, file);
}

DosError OpenInput(Disk& disk, std::string_view name, FileHandle& file) {
  if (Reaching(disk, name) != Reach::kNamed) return kFileNotFound;
  return half::OpenInput(disk, name, file);
}

Standing Look(Disk& disk, std::string_view name) {
  if (Reaching(disk, name) != Reach::kNamed) return Standing::kNothing;
  return half::Look(disk, name);
}

bool SameFile(Disk& disk, std::string_view a, std::string_view b) {
  return Reaching(disk, a) == Reach::kNamed && Reaching(disk, b) == Reach::kNamed && half::SameFile(disk, a, b);
}

bool MayErase(Disk& disk, std::string_view name) {
  return Reaching(disk, name) != Reach::kNamed || half::MayErase(disk, name);
}

DosError Erase(Disk& disk, std::string_view name) {
  const Reach reach = Reaching(disk, name);
  if (reach != Reach::kNamed) return Unnamed(reach, kFileNotFound, kPathNotFound);
  return half::Erase(disk, name);
}

DosError ChangeDir(Disk& disk, std::string_view name) {
  if (Reaching(disk, name) != Reach::kNamed) return kPathNotFound;
  return half::ChangeDir(disk, name);
}

DosError CreateReplacement(Disk& disk, std::string_view name, FileHandle& file, Permissions permissions) {
  if (Reaching(disk, name) != Reach::kNamed) return kPathNotFound;
  return half::CreateReplacement(disk, name, file, permissions);
}

DosError JudgeReplacement(Disk& disk, std::string_view name) {
  if (Reaching(disk, name) != Reach::kNamed) return kPathNotFound;
  return half::JudgeReplacement(disk, name);
}

}  // namespace platform
