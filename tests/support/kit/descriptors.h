// Open descriptors, for tests that check a run lets go of every file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

// The lowest descriptor number that is free now, or -1 when none is: a copy
// of standard error takes it, with no name to look up; else /dev/null opened.
inline int LowestFreeDescriptor() {
  int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) fd = open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) close(fd);
  return fd;
}
