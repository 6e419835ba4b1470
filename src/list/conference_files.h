// A conference's three files, UPLOADS.<n>, FILES.<n> and SIZE.<n>: the one
// place their names are formed and recognised.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The stems of the names, before the conference's number.
inline constexpr std::string_view kListStem = "UPLOADS.";
inline constexpr std::string_view kFilesStem = "FILES.";
inline constexpr std::string_view kSizeStem = "SIZE.";

// The decimal text of a conference number, the extension of its file names.
std::string ConferenceText(int32_t conference);

// UPLOADS.<n>, the conference's list, for its ConferenceText.
std::string ListName(std::string_view conference_text);
// FILES.<n>, the conference's uploads, for its ConferenceText.
std::string FilesName(std::string_view conference_text);
// SIZE.<n>, the sizes of its uploads, for its ConferenceText.
std::string SizeName(std::string_view conference_text);

// The conference number of a work or list file's name: `stem` in any case and
// the decimal text of a number from 0 on, as the names are formed (no zeros
// in front); false for any other name.
bool NumberedName(std::string_view name, std::string_view stem, int64_t& number);
