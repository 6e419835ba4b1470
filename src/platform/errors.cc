#include "platform/errors.h"

#include "platform/platform.h"

namespace platform {

DosError ErrorIn(std::span<const ErrorRow> table, Step step, unsigned long system) {
  for (const ErrorRow& row : table)
    if ((row.steps & step) != 0 && (row.system == system || row.system == kAnyError)) return row.dos;
  return kAccessDenied;
}

std::string_view Text(DosError error) {
  switch (error) {
    case kOk: return "No error";
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Path not found";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "Access denied";
    case kReadFault: return "Disk read error";
    case kWriteFault: return "Disk write error";
  }
  return "Unknown error";
}

}  // namespace platform
