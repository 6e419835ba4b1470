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
};

// The bare file name of a FILES line: a drive (a letter and ":") in front
// dropped, then everything up to the last "\\" or "/". A line with neither
// is a name already.
std::string_view ExtractName(std::string_view line);

// Fills the record's Entry from one line: the bare name upper case,
// right-aligned in 12 columns, between the brackets.
void MakeEntry(std::string_view line, const Config& config, UploadRecord& record);
// The same from the bare name itself.
void MakeEntryOfName(std::string_view name, const Config& config, UploadRecord& record);

// True when a bare name holds a byte above the blank: a line without one (an
// empty line, blanks, a path ending in a separator) is no upload.
bool IsUpload(std::string_view name);

// Reads lines up to the next upload and makes its Entry; false when the file
// (or a read failure, in reader.error) ends first.
bool ReadUpload(TextReader& reader, const Config& config, std::string& scratch, UploadRecord& record);
