// The platform layer: files with DOS names, the display of the status screen,
// and the process. One implementation per platform, chosen at build time;
// each defines the records declared here and says in its own file how DOS
// names become the names of its file system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>
#include <string>

#include "screen/screen.h"

namespace platform {

// A DOS error, as the run-time error line and the exit code give it: a
// number of its own type, never mistaken for a count or a descriptor.
enum class [[nodiscard]] DosError : uint8_t {
  kOk = 0,
  kFileNotFound = 2,
  kPathNotFound = 3,
  kTooManyOpenFiles = 4,
  kAccessDenied = 5,
  kReadFault = 100,
  kWriteFault = 101,
};
inline constexpr DosError kOk = DosError::kOk;                              // no failure
inline constexpr DosError kFileNotFound = DosError::kFileNotFound;          // 2
inline constexpr DosError kPathNotFound = DosError::kPathNotFound;          // 3
inline constexpr DosError kTooManyOpenFiles = DosError::kTooManyOpenFiles;  // 4
inline constexpr DosError kAccessDenied = DosError::kAccessDenied;          // 5
inline constexpr DosError kReadFault = DosError::kReadFault;                // 100
inline constexpr DosError kWriteFault = DosError::kWriteFault;              // 101

// The error's number, for the exit code and the run-time error line.
constexpr int Number(DosError error) { return static_cast<int>(error); }
// The error in a few words ("Path not found"), for a program that says it.
std::string_view Text(DosError error);
// Why the last call of the layer on this thread that failed did, in the
// system's own words (strerror, FormatMessage), when that failure gave
// `error`: "Read-only file system". Where the layer's own rules refused, or
// another error came since, the error's Text. Ask at once, before the next
// call: a call that fails has words of its own.
std::string Reason(DosError error);

// The current drive and directory that relative names start from. Owned by
// one run, so runs in one process never disturb each other. Once a directory
// has been entered it is held, not looked up again: a name formed later is
// found in that very directory even if its path now leads elsewhere.
struct Disk;
// An open file, or a replacement being written (see CreateReplacement).
struct File;
// Where the status screen is shown: a terminal, a console, or nothing at all.
struct Display;

struct DiskDeleter {
  void operator()(Disk* disk) const;
};
struct FileDeleter {
  void operator()(File* file) const;  // closes; a replacement not committed is discarded
};
struct DisplayDeleter {
  void operator()(Display* display) const;
};
using DiskHandle = std::unique_ptr<Disk, DiskDeleter>;
using FileHandle = std::unique_ptr<File, FileDeleter>;
using DisplayHandle = std::unique_ptr<Display, DisplayDeleter>;

// Names are CP437 bytes in DOS syntax: "\" and "/" both separate and a letter
// and ":" name a drive; a name holding a NUL byte names nothing (3). Where
// the file system tells case apart, a part that is absent exactly matches an
// entry that differs in ASCII case only. Only regular files open; the
// read-only attribute refuses writing and erasing to every user.

// A disk whose current drive and directory are the process's at this moment.
DiskHandle NewDisk();

enum class Access { kRead, kReadWrite };

// Opens an existing file without creating it.
DosError Open(Disk& disk, std::string_view name, Access access, FileHandle& file);
// Opens a work file of the list directory for reading, where other users may
// have put anything in its place. Returns 2 when no regular file stands there
// (missing, a link to nothing, a directory, FIFO or device: never opened), 5
// when this user may not read it, or when it is a symbolic link that belongs
// neither to this user nor to the owner of the file it points to.
DosError OpenInput(Disk& disk, std::string_view name, FileHandle& file);
// What stands under a name, judged without opening it.
enum class Standing {
  kNothing,        // no entry, or a name that cannot be formed
  kFile,           // a regular file (through a link too) that the attribute lets be written
  kReadOnlyFile,   // a regular file with the read-only attribute
  kLinkToNothing,  // a symbolic link that leads to nothing
  kDirectory,      // a directory (through a link too)
  kOther,          // a device, FIFO or anything else
};
// Looks at a name: the attribute decides, not whether this user could open it.
Standing Look(Disk& disk, std::string_view name);
// True when both names stand for one and the same file.
bool SameFile(Disk& disk, std::string_view a, std::string_view b);
// False when the directory would refuse to let this user erase or replace
// what stands under the name (no write permission, or a sticky directory and
// another owner's file), judged by the system's rules before anything is
// erased; true otherwise, and the erase itself may still be refused.
bool MayErase(Disk& disk, std::string_view name);
// Reads up to `size` bytes; `got` 0 with result 0 means the end of the file.
DosError Read(File& file, char* buffer, size_t size, size_t& got);
// Writes all of `size` bytes or fails with 101.
DosError Write(File& file, const char* data, size_t size);
// Closes the file and releases it. A replacement not yet committed is discarded.
DosError Close(FileHandle& file);
// Erases a file, or a symbolic link that leads to nothing.
DosError Erase(Disk& disk, std::string_view name);
// Makes a drive current. Fails with 3 where the drive does not exist.
DosError SelectDrive(Disk& disk, char letter);
// Makes a directory current for the names that follow, and holds it.
DosError ChangeDir(Disk& disk, std::string_view name);

// What a replacement's file is allowed: what any file created now gets, or
// what the file it replaces had (a new one's where there is none).
enum class Permissions { kNewFile, kAsTheOldFile };

// Creates a file that takes the place of `name` only when committed, so that
// nobody ever sees it half written. It is written under a temporary name of
// one rule for every file the programs write, and while this process has
// one in a directory it holds a lock there, which the system lets go when
// the process ends however it ends: the first replacement of a run in a
// directory removes the temporaries whose writer's lock is gone, and leaves
// those of runs still going. Created by root, it belongs to the directory's
// owner. Fails as creating `name` itself would: 3 for a missing directory, 5
// for a read-only file or a directory of that name.
DosError CreateReplacement(Disk& disk, std::string_view name, FileHandle& file,
                           Permissions permissions = Permissions::kNewFile);
// What CreateReplacement would answer for `name`, judged without creating,
// erasing or writing anything: 3 for a missing directory, 5 for a read-only
// file or a directory of that name, or a directory this user may not create
// in. kOk where the creation itself may still fail.
DosError JudgeReplacement(Disk& disk, std::string_view name);
// How far SealReplacement takes a replacement's data before it returns.
enum class Sealing {
  kWaited,   // on the disk
  kStarted,  // on its way there, so that the disk writes many files at once
};
// Makes the written replacement whole: its data on the disk (or on its way,
// kStarted) and a name of its own beside the final one, which it does not
// take yet; its file is closed either way. On a failure it is discarded and
// released. Until it is placed or released, a run that is stopped removes it.
DosError SealReplacement(FileHandle& file, Sealing sealing = Sealing::kWaited);
// Waits until the data of a sealed replacement is on the disk; at once
// where it is already. On a failure it is discarded and released.
DosError WaitSealed(FileHandle& file);
// Whether PlaceReplacement puts its directory's entries on the disk itself.
enum class Entries {
  kFlushed,  // before it returns
  kLater,    // at the next FlushDirectory of the disk it was created on
};
// Puts a sealed replacement in place of its final name in one step, its data
// on the disk first (WaitSealed), the directory on the disk after (or later,
// kLater), and releases it; on a failure the replacement is discarded and the
// old file, if any, stays (101 when the name could not be flushed: the new
// file stands in place then).
DosError PlaceReplacement(FileHandle& file, Entries entries = Entries::kFlushed);
// Puts the entries of the current directory on the disk, and of every
// directory that replacements were placed in with Entries::kLater since,
// each directory once: after an erase, so that a power cut cannot bring the
// name back, and after the placings. 101 when one cannot be.
DosError FlushDirectory(Disk& disk);

// The names of the entries of the current directory, "." and ".." left out.
DosError ListDirectory(Disk& disk, std::vector<std::string>& names);
// The directory relative names start from now, as a full name, for a line
// that must say where a relative name was looked for; empty when the system
// cannot tell.
std::string CurrentDirectoryName(Disk& disk);
// An entry of the current directory as its listing names it.
struct ListedEntry {
  Standing standing = Standing::kNothing;  // as Look answers, the entry not looked up in another case
  bool may_erase = true;                   // as MayErase answers
  std::string refusal;                     // where it may not: the system's words for why (UTF-8)
};
// Looks at entries of the current directory by their names as listed
// (ListDirectory), exactly, for a sweep of many: the directory's rules for
// erasing (its mode, its owner, the sticky bit, this user's right to write
// in it) are judged once for all of them, and each entry is looked at once,
// a symbolic link once more for what it leads to.
std::vector<ListedEntry> LookListed(Disk& disk, const std::vector<std::string>& names);
// Erases an entry of the current directory by its name as listed, in one
// step, without a look-up: for an entry LookListed found erasable. 2 when
// it is gone already; a directory is never erased (5).
DosError EraseListed(Disk& disk, std::string_view name);

// Prepares the process for unattended runs: a file-size limit or a reader of
// standard output that has gone fails a write instead of ending the run; and
// the stops of GuardStops.
void GuardSignals();
// An interrupt, termination, hangup or quit (on Windows Ctrl+C, Ctrl+Break
// or the console closed) discards the replacements being written and
// restores the terminal, then ends the run by that signal.
void GuardStops();

// While it lives, a stop of the run waits, and takes its course once the
// guard goes: what is done in between is done whole. One at a time on a
// thread: on Windows it is the lock that the handler of a stop takes.
class [[nodiscard]] StopsHeld {
 public:
  StopsHeld();
  ~StopsHeld();
  StopsHeld(const StopsHeld&) = delete;
  StopsHeld& operator=(const StopsHeld&) = delete;

 private:
  unsigned held_ = 0;  // what the platform's half holds back, to let go
};

// The command line's words after the program's name, as CP437 bytes.
std::vector<std::string> Arguments(int argc, char** argv);

// Free memory for the program in bytes, as the system reports what is available.
uint64_t FreeMemory();

// Writes to the standard output stream; false when not all of it could be
// written (a full device, a closed stream), with Reason(kWriteFault) saying why.
bool WriteStdout(std::string_view text);

// Opens the display of the status screen, never standard output. Without a
// terminal or console the display draws nothing; that is no failure. A
// terminal that cannot address the cursor gets the screen's text as plain
// lines at the end; NO_COLOR set and not empty keeps the layout, drops colour.
DisplayHandle OpenDisplay();
// A display that draws nothing, for runs that nobody watches.
DisplayHandle NullDisplay();
// Draws what changed in the model and puts the cursor where the model has it.
// Reads the model only; the caller clears its changes afterwards.
void Draw(Display& display, const Screen& screen);
// The last drawing of the run: what changed, the cursor as in the model, the
// display's own colours back.
void Finish(Display& display, const Screen& screen);
// A line of a failure's report and its weight as syslog ranks it.
struct ReportLine {
  int priority = 6;  // 3 an error, 6 information
  std::string text;  // UTF-8, without its line end
};
// The last word of a run that failed: where no terminal shows the screen,
// the lines go to the standard error stream. Where that stream is the
// journal (JOURNAL_STREAM names its device and inode), each line is led by
// its priority, "<3>".
void ReportFailure(Display& display, const std::vector<ReportLine>& lines);
// True when what goes to standard output shows on this display, at its cursor.
bool ShowsStandardOutput(const Display& display);

}  // namespace platform
