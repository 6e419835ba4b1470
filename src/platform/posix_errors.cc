// The POSIX table of errors: errno by step. The first row that holds wins.
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/errors.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Opening a file, whichever kind of opening.
constexpr uint32_t kOpening = kOpen | kOpenInput | kCreate | kOwner;

constexpr ErrorRow kTable[] = {
    // A read, write or flush the system interrupted is made again; an
    // interrupted close has let the descriptor go all the same.
    {EINTR, kRead | kWrite | kFlush, kAgain},
    {EINTR, kClose, kOk},
    {kAnyError, kRead | kListNext, kReadFault},
    {kAnyError, kWrite | kClose, kWriteFault},
    // The start only hastens the flush that follows, which decides.
    {kAnyError, kStart, kOk},
    // Nothing there can be flushed: nothing to wait for.
    {EINVAL, kFlush, kOk},
    {kAnyError, kFlush, kWriteFault},

    // A file system that keeps root from giving files away leaves them root's.
    {EPERM, kOwner, kOk},
    {EINVAL, kOwner, kOk},
    // The directory of a new list is missing, not the list.
    {ENOENT, kCreate, kPathNotFound},
    // A link put in a work file's place since the look-up.
    {ELOOP, kOpenInput, kAccessDenied},
    {ENOENT, kOpening, kFileNotFound},
    {ENOTDIR, kOpening, kPathNotFound},
    {ENAMETOOLONG, kOpening, kPathNotFound},
    {ELOOP, kOpening, kPathNotFound},
    {EMFILE, kOpening | kDirectory | kList, kTooManyOpenFiles},
    {ENFILE, kOpening | kList, kTooManyOpenFiles},
    {ENOSPC, kOpening | kName | kPlace, kWriteFault},
    {EDQUOT, kOpening | kName | kPlace, kWriteFault},
    {EFBIG, kOpening, kWriteFault},
    {EIO, kOpening | kName | kPlace, kWriteFault},

    // A look-up that may not pass is refused; any other failure on the way
    // is a path that leads nowhere.
    {ENOENT, kLookUp | kEntry, kFileNotFound},
    {EACCES, kLookUp | kLinkTarget | kEnter | kDirectory, kAccessDenied},
    {kAnyError, kLookUp | kEnter | kDirectory | kList, kPathNotFound},
    {kAnyError, kLinkTarget, kFileNotFound},
    // Whatever else refuses: a sharing rule, a permission, a name taken.
    {kAnyError, kOpening | kEntry | kName | kPlace, kAccessDenied},
};

}  // namespace

DosError ErrorOf(Step step, unsigned long system) { return Noted(ErrorIn(kTable, step, system), system); }

// The C library's words, in its own language: the program sets no locale.
std::string SystemText(unsigned long system) {
  if (system == 0) return {};
  return std::strerror(static_cast<int>(system));
}

}  // namespace platform
