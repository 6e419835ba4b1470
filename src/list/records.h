// Upload records: each line of FILES.<n> becomes one cell of the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "settings/config.h"
#include "util/textio.h"

// Only the first 255 characters of a FILES line are taken.
inline constexpr size_t kFilesLineCapacity = 255;
// Names shorter than this are right-aligned with blanks.
inline constexpr size_t kNameWidth = 12;

struct UploadRecord {
  std::string Entry;        // the list cell: Klor1 "[" Klor3 name Klor1 "]"
  bool IsLast = false;      // the last line of FILES.<n>
};

// The bare file name of a FILES line: the first two characters (the drive)
// dropped, then everything up to the last of the first five backslashes.
std::string_view ExtractName(std::string_view line);

// Fills the record's Entry from one line: the bare name upper case,
// right-aligned in 12 columns, between the brackets.
void MakeEntry(std::string_view line, const Config& config, UploadRecord& record);

// Reads the next line into a record and counts it in `lines_done`. IsLast is
// set when the file ends after it: the count of the lines is the count of the
// records read, in one pass over the file.
void ReadRecord(TextReader& reader, const Config& config, uint64_t& lines_done, std::string& line,
                UploadRecord& record);
