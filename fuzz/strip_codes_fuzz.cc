// The visible width of the no-uploads text, which centres it in the empty-day
// box: the text less its colour codes is never longer than the text, is the
// text itself without an "@", and is what the code rule gives (each "@" takes
// four characters out, the one behind them stays as it is).
#include "screen/colour_codes.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::string visible = colour_code::StripCodes(text);
  FUZZ_CHECK(visible.size() <= text.size());
  FUZZ_CHECK(visible == ModelStripCodes(text));
  if (text.find('@') == std::string_view::npos) FUZZ_CHECK(visible == text);
  return 0;
}
