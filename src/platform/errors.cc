/*
 * Turns a system error into a DOS one by table.
 */
#include "platform/errors.h"

#include "platform/platform.h"

namespace platform {

int DosErrorIn(std::span<const ErrorRow> table, Step step, unsigned long system) {
  // The first match wins, so a kAnyError row hides later ones for its steps.
  for (const ErrorRow& row : table)
    if ((row.steps & step) != 0 && (row.system == system || row.system == kAnyError)) return row.dos;
  return kAccessDenied;
}

}  // namespace platform
