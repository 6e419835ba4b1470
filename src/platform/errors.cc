/*
 * Maps system errors to DOS errors through a table and keeps each thread's last failure, from
 * which Reason picks its words.
 */
#include "platform/errors.h"

#include "platform/platform.h"

namespace platform {

DosError ErrorIn(std::span<const ErrorRow> table, Step step, unsigned long system) {
  // The first match wins, so a kAnyError row hides later rows of its steps.
  for (const ErrorRow& row : table)
    if ((row.steps & step) != 0 && (row.system == system || row.system == kAnyError)) return row.dos;
  return kAccessDenied;
}

Failure& LastFailure() {
  thread_local Failure last;
  return last;
}

DosError Noted(DosError dos, unsigned long system) {
  if (dos != kOk && dos != kAgain) LastFailure() = Failure{dos, system, {}};
  return dos;
}

DosError Refused(DosError dos, std::string_view rule) {
  // The rule is kept as a view, so its characters must outlive the record.
  LastFailure() = Failure{dos, 0, rule};
  return dos;
}

std::string Reason(DosError error) {
  const Failure& last = LastFailure();
  // A record of a different error is passed over, lest its words explain the wrong failure.
  if (error != kOk && last.dos == error && !last.rule.empty()) return std::string(last.rule);
  if (error != kOk && last.dos == error && last.system != 0)
    if (std::string words = SystemText(last.system); !words.empty()) return words;
  return std::string(Text(error));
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
  // Reached by a value without a case, such as kAgain (0xFF).
  return "Unknown error";
}

}  // namespace platform
