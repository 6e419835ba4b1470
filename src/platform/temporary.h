// The names of the replacement rule, on every platform: the temporary a
// replacement is written under before it takes its final name, and the lock
// file its writer holds in that directory meanwhile. Both carry the writer's
// identity, "<pid>-<16 hex digits>", so that a later run finds a temporary's
// lock by its name. Only names of this rule are ever erased: a file of
// another program that looks alike stays, whatever its name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::temporary {

// A writer's identity: its process and 64 random bits, which nobody can
// guess, so that no name of its own can be planted ahead.
std::string Identity(uint64_t pid, uint64_t random);
// The temporary name of a replacement of `leaf`:
// "." leaf "." identity "-" 16 hex digits of `own` ".tmp"; `own` keeps a
// name planted ahead from blocking the writer's next try.
std::string Name(std::string_view leaf, std::string_view identity, uint64_t own);
// The lock file of a writer: ".UPLOADS." identity ".lock".
std::string LockName(std::string_view identity);

// What a name of a directory is to the rule.
enum class Kind { kOther, kTemporary, kLock };
// A name read by the rule.
struct Reading {
  Kind kind = Kind::kOther;
  std::string_view identity;  // the writer's, as the name spells it; empty for kOther
};
// Reads an entry's name: a lock file (the stem in any case), a list's
// temporary ".UPLOADS.<n>.<identity>[-<hex>].tmp" (the stem in any case; runs
// of old wrote no own part, and a counter for the hex), or a temporary of
// exactly `leaf`, the file being replaced now.
Reading Read(std::string_view name, std::string_view leaf);

}  // namespace platform::temporary
