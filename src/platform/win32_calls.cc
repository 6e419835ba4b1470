/*
 * Keeps the system's functions in a constant table and hands out a changeable copy of it by
 * reference.
 */
#include "platform/win32_calls.h"

namespace platform::win32 {

namespace {
const Calls kSystemCalls = {
#define UPLOADS_CALL_ENTRY(name, result, failed, params) ::name,
    UPLOADS_WIN32_CALLS(UPLOADS_CALL_ENTRY)
#undef UPLOADS_CALL_ENTRY
};
// Copied from kSystemCalls, so it must stay defined below it.
Calls active_calls = kSystemCalls;
}  // namespace

Calls& ActiveCalls() { return active_calls; }
const Calls& SystemCalls() { return kSystemCalls; }

}  // namespace platform::win32
