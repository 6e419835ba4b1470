// The real viewer writing a page with --output, under a file-size limit and
// within a small address space; the title of the page.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "view_support.h"

namespace {

// The names in a directory.
std::set<std::string> Entries(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename());
  return names;
}

// The example list repeated to at least `bytes` bytes.
void WriteLongList(const std::string& path, size_t bytes) {
  const std::string list = ReadFile(DataFile("UPLOADS.3"));
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += list;
  std::ofstream out(path, std::ios::binary);
  for (size_t written = 0; written < bytes; written += chunk.size()) out.write(chunk.data(), chunk.size());
  ASSERT_TRUE(out.good()) << path;
}

// The address-space limit takes the sanitizer's shadow memory with it.
bool UnderAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#endif
#endif
  return false;
}

TEST(Title, TheFilesBaseNamesEscaped) {
  TempDir dir;
  std::filesystem::create_directories(dir / "bbs/lists");
  // On POSIX a backslash is part of a name; the title cuts there as DOS would.
  const std::string dos_named = dir / "bbs/lists/C:\\BBS\\<&\">.3";
  WriteFile(dir / "bbs/lists/UPLOADS.3", "a\r\n");
  WriteFile(dos_named, "b\r\n");
  const ProcessResult run = RunViewer({"--html", dir / "bbs/lists/UPLOADS.3", dos_named, dir / "bbs/lists/missing"});
  EXPECT_EQ(run.exit_code, 1);
  // Only the files shown, and nothing of their directories.
  EXPECT_NE(run.out.find("<title>UPLOADS.3, &lt;&amp;&quot;&gt;.3</title>"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("<pre>\na\n</pre>\n<pre>\nb\n</pre>\n</body>"), std::string::npos) << run.out;
}

TEST(Output, ReplacesTheOldFileOnceComplete) {
  TempDir dir;
  std::filesystem::create_directories(dir / "www");
  const std::string page = dir / "www/uploads.html";
  for (const char* form : {"--html", "--plain", "--ansi"}) {
    WriteFile(page, "the old page\n");
    // The web server reads it as before, whatever the writer's umask.
    chmod(page.c_str(), 0644);
    const ProcessResult run = RunViewer({form, "--output", page, DataFile("UPLOADS.3")});
    EXPECT_EQ(run.exit_code, 0) << form << ": " << run.err;
    EXPECT_EQ(run.out, "") << form;
    EXPECT_EQ(run.err, "") << form;
    EXPECT_EQ(ReadFile(page), RunViewer({form, DataFile("UPLOADS.3")}).out) << form;
    EXPECT_EQ(Entries(dir / "www"), std::set<std::string>{"uploads.html"}) << form;
    struct stat status {};
    ASSERT_EQ(stat(page.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644u) << form;
  }
  // A new file: the usual permissions, the =FILE spelling.
  std::filesystem::remove(page);
  const ProcessResult run = RunProcess(ViewBinary(), {"--output=" + page, DataFile("UPLOADS.3")}, ViewerOptions());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(ReadFile(page), RunViewer({"--plain", DataFile("UPLOADS.3")}).out);
}

TEST(Output, AFileSizeLimitLeavesTheOldPageAndNoTemporary) {
  TempDir dir;
  std::filesystem::create_directories(dir / "www");
  WriteLongList(dir / "UPLOADS.3", 1u << 20);
  const std::string page = dir / "www/uploads.html";
  const std::string old = "<html>the old page</html>\n";
  for (const char* form : {"--html", "--plain", "--ansi"}) {
    WriteFile(page, old);
    // Without a wrapper: the limit is the viewer's own.
    ProcessOptions options = ViewerOptions();
    options.file_size_limit = 64 * 1024;
    const ProcessResult run = RunProcess(ViewBinary(), {form, "--output", page, dir / "UPLOADS.3"}, options);
    EXPECT_EQ(run.exit_code, 1) << form;
    EXPECT_EQ(run.err, "uploads-view: " + page + ": Disk write error\n") << form;
    EXPECT_EQ(ReadFile(page), old) << form;
    EXPECT_EQ(Entries(dir / "www"), std::set<std::string>{"uploads.html"}) << form;
  }
}

TEST(Output, AnyFailureLeavesTheOldPage) {
  TempDir dir;
  const std::string page = dir / "uploads.html";
  WriteFile(page, "old\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {"a file that cannot be read", {"--html", "--output", page, DataFile("UPLOADS.3"), dir / "missing"},
       "uploads-view: " + dir / "missing" + ": No such file or directory\nuploads-view: " + page +
           ": left as it was\n"},
      {"a directory to read", {"--output", page, dir.path},
       "uploads-view: " + dir.path + ": Is a directory\nuploads-view: " + page + ": left as it was\n"},
      {"no directory to write in", {"--output", dir / "none/uploads.html", DataFile("UPLOADS.3")},
       "uploads-view: " + dir / "none/uploads.html" + ": Path not found\n"},
  };
  for (const Case& c : cases) {
    const ProcessResult run = RunViewer(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.name;
    EXPECT_EQ(run.err, c.err) << c.name;
    EXPECT_EQ(ReadFile(page), "old\n") << c.name;
    EXPECT_EQ(Entries(dir.path), std::set<std::string>{"uploads.html"}) << c.name;
  }
}

// A signal that ends the viewer while it writes: one it can catch removes
// the temporary and its lock file at once; what SIGKILL leaves, the next
// viewer in that directory takes away, by the rule of the lists.
TEST(Output, ASignalThatEndsTheRunLeavesNoTemporaryForLong) {
  for (const int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    std::filesystem::create_directories(dir / "www");
    const std::string page = dir / "www/uploads.html";
    WriteFile(page, "old\n");
    const std::string fifo = dir / "list";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    RunningProcess run = StartProcess(ViewBinary(), {"--html", "--output", page, fifo}, ViewerOptions());
    ASSERT_GT(run.pid, 0);
    // The viewer makes its temporary before it opens the list, so once the
    // list is open for it the temporary's lock file is there (and the
    // temporary too, where the file system has no unnamed files).
    const int fd = open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "@X1Ehalf a list\r\n", 17), 17);
    EXPECT_GE(Entries(dir / "www").size(), 2u);
    kill(run.pid, signal);
    const ProcessResult result = FinishProcess(run);
    close(fd);
    EXPECT_EQ(result.signal, signal) << result.err;
    EXPECT_EQ(ReadFile(page), "old\n");
    if (signal == SIGKILL) {
      EXPECT_GE(Entries(dir / "www").size(), 2u) << "the killed viewer left nothing to take away";
      const ProcessResult next = RunViewer({"--plain", "--output", page, DataFile("UPLOADS.3")});
      EXPECT_EQ(next.exit_code, 0) << next.err;
    }
    EXPECT_EQ(Entries(dir / "www"), std::set<std::string>{"uploads.html"});
  }
}

TEST(Memory, ALongListInASmallAddressSpace) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
  TempDir dir;
  // A quarter of the limit: a viewer that held the file, or its rows, could not.
  WriteLongList(dir / "UPLOADS.3", 64u << 20);
  for (const char* form : {"--html", "--plain", "--ansi"}) {
    ProcessOptions options = ViewerOptions();
    options.stdout_file = "/dev/null";
    options.address_space_limit = 256L << 20;
    const ProcessResult run = RunProcess(ViewBinary(), {form, dir / "UPLOADS.3"}, options);
    EXPECT_EQ(run.exit_code, 0) << form;
    EXPECT_EQ(run.err, "") << form;
  }
}

TEST(Memory, RunningOutIsAnErrorExitNeverAnAbort) {
  if (UnderAddressSanitizer()) GTEST_SKIP() << "AddressSanitizer needs more address space than the limit";
  TempDir dir;
  // Some blocks whose HTML takes the most room: a span for every glyph.
  std::string bytes;
  while (bytes.size() < 256 * 1024) bytes += "@X1E<@X2F&";
  WriteFile(dir / "coloured", bytes);
  const ProcessResult full = RunViewer({"--html", dir / "coloured"});
  ASSERT_EQ(full.exit_code, 0);
  // Under a limit below what the loaded viewer needs (its --version runs
  // there) the dynamic loader or the kernel gives up before main, in words
  // of its own; that is not the viewer's failure. From there the limit rises
  // to enough, and in between the run must end with the viewer's message.
  const long loaded = LowestWorkingAddressSpace(ViewBinary(), {"--version"}, 64L << 10, 64L << 20);
  ASSERT_GT(loaded, 0) << "the viewer does not start under 64 MiB";
  int out_of_memory = 0;
  for (long limit = loaded; limit <= 64L << 20; limit += 64L << 10) {
    ProcessOptions options = ViewerOptions();
    options.address_space_limit = limit;
    const ProcessResult run = RunProcess(ViewBinary(), {"--html", dir / "coloured"}, options);
    const std::string at = "limit " + std::to_string(limit >> 10) + " KiB";
    if (run.exit_code == 0) {
      EXPECT_EQ(run.out, full.out) << at;
      break;
    }
    // The loader's 127, which the viewer never ends with, before a byte of
    // output: its mappings fell less well than in the run measured.
    if (run.exit_code == 127 && run.out.empty()) continue;
    ASSERT_EQ(run.exit_code, 3) << at << ": " << run.err;
    EXPECT_EQ(run.err, "uploads-view: out of memory\n") << at;
    ++out_of_memory;
  }
  EXPECT_GT(out_of_memory, 0) << "no limit from " << (loaded >> 10) << " KiB let the viewer start and run out";
}

}  // namespace
