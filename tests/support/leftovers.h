// The leftovers a run erases from the list directory, checked on every
// platform: only a list's temporary whose writer has ended goes.
#pragma once

#include <cstdint>

// Runs a board of conference 3 whose list directory holds another program's
// file shaped like a temporary, a list's temporary of the running process
// `live_pid` and one of the ended process `dead_pid`; checks that only the
// last is gone and the new list stands.
void CheckOnlyDeadRunsTemporariesGo(uint64_t live_pid, uint64_t dead_pid);
