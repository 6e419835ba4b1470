#include "list/records.h"

#include <algorithm>

std::string_view ExtractName(std::string_view line) {
  line.remove_prefix(std::min<size_t>(2, line.size()));
  size_t cut = 0;
  int backslashes = 0;
  for (size_t i = 0; i < line.size() && backslashes < 5; ++i) {
    if (line[i] == '\\') {
      ++backslashes;
      cut = i + 1;
    }
  }
  return line.substr(cut);
}

void MakeEntry(std::string_view line, const Config& config, UploadRecord& record) {
  const std::string_view name = ExtractName(line);
  std::string& display = record.DisplayName;
  display.assign(name.size() < kNameWidth ? kNameWidth - name.size() : 0, ' ');
  display.append(name);
  for (char& c : display)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  std::string& entry = record.Entry;
  entry.clear();
  entry += config.Klor1;
  entry += '[';
  entry += config.Klor3;
  entry += display;
  entry += config.Klor1;
  entry += ']';
}

int CountLines(platform::Disk& disk, std::string_view name, uint64_t& line_count) {
  TextReader reader;
  if (const int err = OpenReader(disk, name, reader); err != platform::kOk) return err;
  std::string line;
  line_count = 0;
  do {
    ReadLine(reader, line, 0);
    ++line_count;
  } while (!AtEnd(reader));
  platform::Close(reader.file);
  return reader.error;
}

void ReadRecord(TextReader& reader, const Config& config, uint64_t line_count, uint64_t& lines_done,
                std::string& line, UploadRecord& record) {
  ReadLine(reader, line, kFilesLineCapacity);
  ++lines_done;
  MakeEntry(line, config, record);
  record.IsLast = lines_done == line_count || AtEnd(reader);
}
