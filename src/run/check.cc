#include "run/check.h"

std::string CheckWriteLine(std::string_view name, uint64_t files, const SizeTotal& total) {
  std::string line = "write ";
  line += name;
  line += ' ';
  line += std::to_string(files);
  line += files == 1 ? " file " : " files ";
  line += FormatThousands(total);
  line += " bytes\n";
  return line;
}

std::string CheckFateLine(const OldListFate& list, bool fails) {
  std::string line = list.fate == Fate::kErase ? "erase " : fails ? "fail " : "keep ";
  line += list.name;
  switch (list.fate) {
    case Fate::kErase:
      break;
    case Fate::kReadOnly:
      line += " read-only";
      break;
    case Fate::kNotAFile:
      line += " not a file";
      break;
    case Fate::kRefused:
      line += " refused by the directory";
      break;
  }
  line += '\n';
  return line;
}

Fate ReplacementRefusal(platform::Disk& disk, std::string_view name) {
  switch (platform::Look(disk, name)) {
    case platform::Standing::kReadOnlyFile:
      return Fate::kReadOnly;
    case platform::Standing::kOther:
      return Fate::kNotAFile;
    default:
      return Fate::kRefused;
  }
}
