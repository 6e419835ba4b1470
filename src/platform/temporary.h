// The names a replacement is written under before it takes its final one,
// and the rule that tells a dead run's leftover by its name, on every
// platform. Only lists' temporaries are ever erased: a file of another program
// that looks alike stays, whatever its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::temporary {

// The temporary name of a replacement of `leaf`: "." leaf "." pid "-" 16 hex
// digits of `random` ".tmp". The writer's process lets a later run tell a
// leftover from a list still being written; the random part, which nobody
// can guess, keeps names planted ahead from blocking a run.
std::string Name(std::string_view leaf, uint64_t pid, uint64_t random);
// The writer's process of a list's temporary, ".UPLOADS.<n>.<pid>-<hex>.tmp"
// with the stem in any case (runs of old wrote a counter for the hex part),
// or 0 for any other name.
uint64_t Writer(std::string_view name);
// True when an entry is a leftover that may go: a list's temporary whose
// writer is not this process (`self`) and, as `gone` asks the system, ended.
bool IsLeftover(std::string_view name, uint64_t self, bool (*gone)(uint64_t pid));

}  // namespace platform::temporary
