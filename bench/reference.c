/* The floor of a run's own input and output, for the benchmark: reads
 * FILES.<n> and SIZE.<n> in blocks of 256 KiB, writes a list of a given
 * number of bytes under a temporary name as it goes, flushes it to the disk,
 * renames it to REFERENCE.<n> and flushes the directory, as a run does with
 * UPLOADS.<n>. It parses nothing and sweeps nothing: what it costs beyond
 * starting a process is the I/O that no list can do without.
 *
 *   reference LISTDIR CONFERENCE BYTES
 *
 * Built by scripts/bench.sh with cc -O2. Exit code 0, or 1 with a message. */
#define _POSIX_C_SOURCE 200809L
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

enum { kBlock = 256 * 1024 };
static char block[kBlock];

static int fail(const char *what) {
  fprintf(stderr, "reference: %s: %s\n", what, strerror(errno));
  return 1;
}

/* Writes COUNT bytes of the block, in whole blocks and a rest. */
static int put(int fd, long long count) {
  while (count > 0) {
    size_t chunk = count < kBlock ? (size_t)count : kBlock;
    ssize_t done = write(fd, block, chunk);
    if (done < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    count -= done;
  }
  return 0;
}

int main(int argc, char **argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: reference LISTDIR CONFERENCE BYTES\n");
    return 2;
  }
  const char *conference = argv[2];
  long long bytes = atoll(argv[3]);
  int dir = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return fail(argv[1]);
  char files_name[64], size_name[64], temp_name[64], list_name[64];
  snprintf(files_name, sizeof files_name, "FILES.%s", conference);
  snprintf(size_name, sizeof size_name, "SIZE.%s", conference);
  snprintf(temp_name, sizeof temp_name, ".REFERENCE.%s.tmp", conference);
  snprintf(list_name, sizeof list_name, "REFERENCE.%s", conference);

  int files = openat(dir, files_name, O_RDONLY | O_CLOEXEC);
  if (files < 0) return fail(files_name);
  struct stat st;
  if (fstat(files, &st) != 0) return fail(files_name);
  int out = openat(dir, temp_name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out < 0) return fail(temp_name);

  /* The list grows with FILES.<n>: each block read pays its share of the
   * list's bytes, so reading and writing interleave as in a run. */
  long long read_total = 0, written = 0;
  for (;;) {
    ssize_t got = read(files, block, kBlock);
    if (got < 0) {
      if (errno == EINTR) continue;
      return fail(files_name);
    }
    if (got == 0) break;
    read_total += got;
    long long due = st.st_size > 0 ? bytes * (read_total < st.st_size ? read_total : st.st_size) / st.st_size : 0;
    if (put(out, due - written) != 0) return fail(temp_name);
    written = due;
  }
  close(files);

  int sizes = openat(dir, size_name, O_RDONLY | O_CLOEXEC);
  if (sizes >= 0) {
    for (;;) {
      ssize_t got = read(sizes, block, kBlock);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) return fail(size_name);
      if (got == 0) break;
    }
    close(sizes);
  }
  if (put(out, bytes - written) != 0) return fail(temp_name);
  if (fsync(out) != 0) return fail(temp_name);
  if (close(out) != 0) return fail(temp_name);
  if (renameat(dir, temp_name, dir, list_name) != 0) return fail(list_name);
  if (fsync(dir) != 0) return fail(argv[1]);
  close(dir);
  return 0;
}
