/*
 * Makes the inputs and expected text of the hostile runs, and acts on a run while it is under way.
 * Only the long upload text is kept between calls, and a mount lasts as long as its
 * SmallFileSystem object.
 */
#include "hostile_support.h"

#include "expected_list.h"

#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

const std::string& LongFilesList() {
  static const std::string text = UploadLines(kLongListUploads);
  return text;
}

std::string ExpectedList(int count, std::string_view size_text) {
  std::vector<std::string> names;
  char name[32];
  for (int i = 1; i <= count; ++i) {
    // The width of five is a minimum: 7 gives F00007.ZIP, 2000000 gives F2000000.ZIP.
    std::snprintf(name, sizeof name, "F%05d.ZIP", i);
    names.push_back(InCell(name));
  }
  return ExpectedList(ListLook{}, names, size_text);
}

std::string SecondConfig(const Board& board, int high_conference) {
  const std::string pcb = board.root / "pcb-second";
  std::filesystem::create_directories(pcb);
  std::vector<std::string> lines(300, "0");
  lines[51] = "COM1:";
  lines[52] = "38400";
  lines[107] = std::to_string(high_conference);
  WriteFile(pcb + "/PCBOARD.DAT", Board::Lines(lines));
  std::vector<std::string> values = board.values;
  // Only this setting differs from the board's, so both configurations share one list directory.
  values[8] = pcb;
  const std::string config = board.root / "second.cnf";
  WriteFile(config, Board::Lines(values));
  return config;
}

bool SignalWhileWriting(const RunningProcess& run, const std::string& lists, int signal) {
  const timespec pause{0, 200'000};
  while (StillRunning(run)) {
    if (WritesInDirectory(run.pid, lists)) return kill(run.pid, signal) == 0;
    nanosleep(&pause, nullptr);
  }
  return false;
}

pid_t DeadProcessId() {
  const pid_t pid = fork();
  // _exit skips the exit handlers and stdio buffers that the child copied from the test process.
  if (pid == 0) _exit(0);
  // Until it is reaped, the ended child still holds its id as a zombie.
  waitpid(pid, nullptr, 0);
  return pid;
}

SmallFileSystem::SmallFileSystem(const std::string& where, const std::string& size) : dir(where) {
  mounted = mount("tmpfs", dir.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
}

SmallFileSystem::~SmallFileSystem() {
  if (mounted) umount(dir.c_str());
}
