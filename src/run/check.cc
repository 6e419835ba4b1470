/*
 * Forms the lines of the dry run and writes those about old lists to standard output. SayOldLists
 * has JudgeOldLists fill in the fates, words each through CheckFateLine and, if no end came back,
 * walks the kept conferences for other spellings to erase.
 */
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
    case platform::Standing::kDirectory:
    case platform::Standing::kOther:
      return Fate::kNotAFile;
    // Whatever else stands there, even an ordinary file or nothing, leaves the directory to blame.
    default:
      return Fate::kRefused;
  }
}

Outcome SayOldLists(platform::Disk& disk, int32_t high_conference, const ConferenceSelection& kept,
                    const std::vector<std::string>& spared) {
  OldLists kept_lists;
  std::vector<OldListFate> fates;
  const Outcome end = JudgeOldLists(disk, high_conference, kept, kept_lists, fates, spared);
  for (size_t i = 0; i < fates.size(); ++i) {
    // The end is laid to the last fate judged. With the fates erase, read-only and refused, a
    // failing run says "keep" for the second and "fail" for the third, and leaves out the first.
    const bool fails = end && i + 1 == fates.size();
    if (!end || fates[i].fate != Fate::kErase) platform::WriteStdout(CheckFateLine(fates[i], fails));
  }
  if (end) return end;
  int32_t conference = 0;
  for (ConferenceWalk walk; NextConference(kept, walk, conference);)
    for (std::string& other : OtherSpellings(disk, conference, kept_lists, false))
      platform::WriteStdout(CheckFateLine({std::move(other), Fate::kErase}, false));
  return std::nullopt;
}
