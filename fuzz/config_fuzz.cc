// The configuration reader over a file of any bytes: the nine values are the
// first nine lines cut at 70 characters, the missing ones are exactly the
// empty values in line order, and their error list stays on the screen.
// Entering a directory moves only the run's own current directory, never the
// process's, and leaves no descriptor open once the disk is gone.
#include "settings/config.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "run/status.h"
#include "support.h"
#include "util/ending.h"
#include "screen/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path process_dir = std::filesystem::current_path();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::ScratchDir() + "/UPL.CNF";
  fuzz::WriteBytes(path, bytes);

  // Line n + 1 holds value n; a file of fewer lines leaves the rest empty.
  // The two directories (lines 1 and 9) are taken whole, the rest cut at 70.
  std::vector<ModelLine> values = ModelLines(bytes, SIZE_MAX, 9);
  values.resize(9);
  for (size_t i = 1; i < 8; ++i)
    if (values[i].text.size() > kValueWidth) values[i].text.resize(kValueWidth);
  int missing = 0;  // of the eight values after the list directory
  for (size_t i = 1; i < 9; ++i) missing += values[i].text.empty();

  const int free_fd = fuzz::LowestFreeDescriptor();
  ConfigReading reading;
  Outcome end;
  bool entered = false;
  {
    platform::DiskHandle disk = platform::NewDisk();
    end = ReadConfig(*disk, path, reading);
    if (!end && reading.found && !reading.config.Path.empty()) entered = EnterListDirectory(*disk, reading.config.Path) == platform::kOk;
  }
  FUZZ_CHECK(fuzz::LowestFreeDescriptor() == free_fd);
  FUZZ_CHECK(std::filesystem::current_path() == process_dir);

  if (end) {
    FUZZ_CHECK(end->runtime_error && fuzz::IsDosError(end->exit_code));
    return 0;
  }
  FUZZ_CHECK(reading.found);
  const Config& config = reading.config;
  const std::string* got[9] = {&config.Path,  &config.Klor1,   &config.Klor2,         &config.Klor3,      &config.Klor4,
                               &config.Klor5, &config.BBSName, &config.NoUploadsText, &config.PCBoardPath};
  std::vector<int> expected_missing;
  for (size_t i = 0; i < 9; ++i) {
    FUZZ_CHECK(*got[i] == values[i].text);
    if (values[i].text.empty()) expected_missing.push_back(static_cast<int>(i) + 1);
  }
  FUZZ_CHECK(reading.missing == expected_missing);
  FUZZ_CHECK(static_cast<int>(expected_missing.size()) == missing + values[0].text.empty());
  if (entered) FUZZ_CHECK(!values[0].text.empty());

  // However many are missing, the error list stays on the screen.
  Screen screen;
  ClearScreen(screen);
  ShowConfigErrors(screen, reading.missing);
  FUZZ_CHECK(screen.column >= 1 && screen.column <= kScreenColumns);
  FUZZ_CHECK(screen.row >= 1 && screen.row <= 4 + static_cast<int>(reading.missing.size()));
  return 0;
}
