// Upload records: each line of FILES.<n> becomes one cell of the list.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "settings/config.h"
#include "util/textio.h"

// A bare name keeps its first 255 characters, however long its line.
inline constexpr size_t kNameCapacity = 255;
// Names shorter than this are right-aligned with blanks.
inline constexpr size_t kNameWidth = 12;

struct UploadRecord {
  std::string Entry;        // the list cell: Klor1 "[" Klor3 name Klor1 "]"
};

// The bare file name of a FILES line: a drive (a letter and ":") in front
// dropped, then everything up to the last "\\" or "/". A line with neither
// is a name already.
std::string_view ExtractName(std::string_view line);

// Writes the name as its cell shows it at `out`: the bare name (at most 255
// characters) upper case, right-aligned with blanks in 12 columns, every byte
// the board would act on made "_" (see MakeEntry). Returns the end of
// what it wrote, ShownWidth(name.size()) bytes.
char* PutShownName(char* out, std::string_view name);
// The columns PutShownName writes for a name of `size` characters.
inline size_t ShownWidth(size_t size) { return size < kNameWidth ? kNameWidth : size; }

// Fills the record's Entry from one line: the bare name (its first 255
// characters) upper case, right-aligned in 12 columns, between the brackets.
// The name acts on nothing: a control byte, DEL, and the "@" that would begin
// a colour code ("@X" and two hexadecimal digits, "@x1e" too) show as "_".
void MakeEntry(std::string_view line, const Config& config, UploadRecord& record);
// The same from the bare name itself.
void MakeEntryOfName(std::string_view name, const Config& config, UploadRecord& record);

// Reads one line of FILES.<n> and gives its bare name (the first 255
// characters), by the rules of ExtractName on the whole line. A line longer
// than the read block is never held whole: only what follows the last
// separator so far is kept. The view is good until the reader or `scratch`
// is used again.
std::string_view ReadName(TextReader& reader, std::string& scratch);

// True when a bare name holds a byte above the blank: a line without one (an
// empty line, blanks, a path ending in a separator) is no upload.
bool IsUpload(std::string_view name);

// Reads lines up to the next upload and gives its bare name (the first 255
// characters); false when the file (or a read failure, in reader.error) ends
// first. The view is good until the reader or `scratch` is used again.
bool ReadUploadName(TextReader& reader, std::string& scratch, std::string_view& name);

// Reads lines up to the next upload and makes its Entry; false when the file
// (or a read failure, in reader.error) ends first.
bool ReadUpload(TextReader& reader, const Config& config, std::string& scratch, UploadRecord& record);
