// The leftovers a run erases from the list directory, checked on every
// platform: a temporary or lock file of the replacement rule goes when its
// writer's lock is gone or nobody holds it, whatever process its name
// gives; one whose writer holds its lock stays, and so does every file of
// another program that looks alike.
#pragma once

#include <cstdint>

// Runs a board of conference 3 whose list directory holds look-alikes of
// other programs; temporaries that name the running process `live_pid`,
// one without a lock file, one with a lock file nobody holds, and one of an
// earlier run's form; and the sealed list of a run still going, made in
// this process on a disk of its own, its lock held. Checks that the three go
// and the rest stays beside the new list, then that the run still going
// leaves nothing once its list is dropped.
void CheckLeftoversGoByTheirWritersLocks(uint64_t live_pid);
