// The name and the list cell of a FILES line: the name is the tail of the
// line by the backslash rule, the display name at least 12 wide with no a-z,
// the cell Klor1 "[" Klor3 name Klor1 "]", and a record reused for the next
// line keeps nothing of the one before.
#include "list/records.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "settings/config.h"
#include "support.h"

namespace {

void CheckLine(std::string_view line, const Config& config, UploadRecord& record) {
  const std::string_view name = ExtractName(line);
  // A view into the line itself, reaching to its end.
  FUZZ_CHECK(name.data() >= line.data() && name.data() + name.size() == line.data() + line.size());
  FUZZ_CHECK(name == fuzz::ModelExtractName(line));

  MakeEntry(line, config, record);
  const std::string display = fuzz::ModelDisplayName(line);
  FUZZ_CHECK(display.size() == std::max(kNameWidth, name.size()));
  FUZZ_CHECK(record.Entry == config.Klor1 + "[" + config.Klor3 + display + config.Klor1 + "]");
}

}  // namespace

// Bytes 0 and 1: the lengths of Klor1 and Klor3 (0 to 7), which come next;
// the rest is the line.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t klor1 = data[0] & 7, klor3 = data[1] & 7;
  if (size < 2 + klor1 + klor3) return 0;
  const char* p = reinterpret_cast<const char*>(data) + 2;
  Config config;
  config.Klor1.assign(p, klor1);
  config.Klor3.assign(p + klor1, klor3);
  const std::string line(p + klor1 + klor3, size - 2 - klor1 - klor3);

  UploadRecord fresh;
  CheckLine(line, config, fresh);

  // As the reading pass does: one record for every line, filled anew.
  UploadRecord reused;
  reused.Entry.assign(300, 'q');
  CheckLine(std::string(line.rbegin(), line.rend()), config, reused);
  CheckLine(line, config, reused);
  FUZZ_CHECK(reused.Entry == fresh.Entry);
  return 0;
}
