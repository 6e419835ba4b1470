// The configuration reader over a file of any bytes: the nine values are the
// first nine lines cut at 70 characters, the error count stays within 0 to 9
// and counts exactly the missing values, and the stage either goes on with
// every value present and the list directory entered, or ends with exit code 1.
// Entering a directory moves only the run's own current directory, never the
// process's.
#include "settings/config.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support.h"
#include "util/ending.h"
#include "screen/screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path process_dir = std::filesystem::current_path();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const std::string path = fuzz::ScratchDir() + "/UPL.CNF";
  fuzz::WriteBytes(path, bytes);

  // Line n + 1 holds value n; a file of fewer lines leaves the rest empty.
  std::vector<fuzz::ModelLine> values = fuzz::ModelLines(bytes, fuzz::kValueWidth, 9);
  values.resize(9);
  int missing = 0;  // of the eight values after the list directory
  for (size_t i = 1; i < 9; ++i) missing += values[i].text.empty();

  const int free_fd = fuzz::LowestFreeDescriptor();
  Screen screen;
  ClearScreen(screen);
  Config config;
  int error_count = 0;
  Outcome end;
  bool entered = false;
  {
    platform::Disk disk;
    end = ReadConfig(screen, disk, path, config, error_count);
    entered = disk.cwd >= 0;
  }
  FUZZ_CHECK(fuzz::LowestFreeDescriptor() == free_fd);
  FUZZ_CHECK(std::filesystem::current_path() == process_dir);
  FUZZ_CHECK(screen.column >= 1 && screen.column <= kScreenColumns);
  FUZZ_CHECK(screen.row >= 1 && screen.row <= kScreenRows);
  FUZZ_CHECK(error_count >= 0 && error_count <= 9);

  if (end && end->runtime_error) {
    FUZZ_CHECK(fuzz::IsDosError(end->exit_code));
    return 0;
  }
  const std::string* got[9] = {&config.Path,  &config.Klor1,   &config.Klor2,         &config.Klor3,      &config.Klor4,
                               &config.Klor5, &config.BBSName, &config.NoUploadsText, &config.PCBoardPath};
  for (size_t i = 0; i < 9; ++i) FUZZ_CHECK(*got[i] == values[i].text);
  const bool has_path = !values[0].text.empty();
  if (!end) {
    // The stage goes on: every value there, the list directory current.
    FUZZ_CHECK(has_path && missing == 0 && error_count == 0 && entered);
    return 0;
  }
  FUZZ_CHECK(end->exit_code == 1);
  if (!has_path) {
    FUZZ_CHECK(error_count == 1 + missing);
  } else if (!entered) {
    // A directory that cannot be entered: its message alone, nothing counted.
    FUZZ_CHECK(error_count == 0);
  } else {
    FUZZ_CHECK(error_count == missing && missing > 0);
  }
  return 0;
}
