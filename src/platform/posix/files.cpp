// CreateFileA, CloseHandle, GetFileSize, SetFilePointer and SetEndOfFile,
// stood in for with POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "diagnostics/coverage.h"
#include "platform/marked_names.h"
#include "platform/posix/error_number.h"
#include "platform/posix/handle_table.h"
#include "platform/posix/robust_calls.h"
#include "platform/posix/share_locks.h"
#include "platform/posix/size_limit.h"
#include "platform/system.h"

namespace vesk::platform {

namespace {

// O_NONBLOCK: CreateFileA does not wait for the other end of a pipe, so
// neither does the open of a FIFO (for reading it opens at once, for
// writing without a reader it is refused). The flag is taken off again
// once the file is open.
int OpenFlags(std::uint32_t access, std::uint32_t creation, bool* valid) {
  const bool reads = (access & kGenericRead) != 0;
  const bool writes = (access & kGenericWrite) != 0;
  int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  if (reads && writes) {
    flags |= O_RDWR;
  } else if (writes) {
    flags |= O_WRONLY;
  } else if (reads) {
    flags |= O_RDONLY;
  } else {
    *valid = false;
  }
  if (creation != kOpenExisting && creation != kCreateAlways && creation != kOpenAlways) {
    *valid = false;
  }
  return flags;
}

// EAGAIN is another open's lease that the system has begun to break (an
// open without O_NONBLOCK waits for that itself); CreateFileA waits for an
// oplock break, so this waits for it too.
int OpenWaitingForLease(const char* name, int flags) {
  const int descriptor = posix::RobustOpen(name, flags, 0666);
  if (descriptor < 0 && errno == EAGAIN) {
    return posix::RobustOpen(name, flags & ~O_NONBLOCK, 0666);
  }
  return descriptor;
}

struct OpenedFile {
  int descriptor;
  bool created;      // by this open, so Windows' read-only rule does not apply
  const char* name;  // of the file opened: a link's target once one is followed
};

// A host that closed its standard input, output or error would get the
// file on that descriptor, and its next print would land in the file. So a
// file is never kept there: it moves to the lowest free descriptor from 3
// on, the same open file description (which the sharing marks belong to).
// -1, with the reason, when there is none; the first descriptor is closed
// either way. F_DUPFD_CLOEXEC refuses a lowest descriptor at or past the
// limit of open files with EINVAL: that is the limit met, EMFILE, as open
// itself reports it.
int AboveStandardStreams(int descriptor) {
  VESK_BOUNDARY(descriptor == STDERR_FILENO);
  VESK_BOUNDARY(descriptor == STDERR_FILENO + 1);
  if (descriptor < 0 || descriptor > STDERR_FILENO) {
    return descriptor;
  }
  const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  if (moved < 0 && errno == EINVAL) {
    errno = EMFILE;
  }
  const std::uint32_t reason = CurrentErrorCode();
  close(descriptor);
  RestoreErrorCode(reason);
  return moved;
}

// Linux follows at most 40 symbolic links in a name.
constexpr int kMostLinksFollowed = 40;

// What a symbolic link holds, and the name of what it points to: in static
// storage, like all the library's state (calls never overlap).
char link_contents[PATH_MAX];
char link_target[PATH_MAX];

// The name of what the symbolic link at name points to, made as the system
// follows it: an absolute target as it is, a relative one from the link's
// folder. nullptr, with the reason, when the link cannot be read (EINVAL:
// name is no link) or the name would be too long.
const char* LinkTarget(const char* name) {
  const ssize_t length = readlink(name, link_contents, sizeof link_contents);
  if (length < 0) {
    return nullptr;
  }
  std::size_t folder = 0;
  if (link_contents[0] != '/') {
    for (std::size_t k = 0; name[k] != '\0'; ++k) {
      folder = name[k] == '/' ? k + 1 : folder;
    }
  }
  const auto contents = static_cast<std::size_t>(length);
  VESK_BOUNDARY(folder + contents == sizeof link_target - 1);
  VESK_BOUNDARY(folder + contents == sizeof link_target);
  if (folder + contents >= sizeof link_target) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  // name may be the target found before, which already begins with its
  // folder.
  std::memmove(link_target, name, folder);
  std::memcpy(link_target + folder, link_contents, contents);
  link_target[folder + contents] = '\0';
  return link_target;
}

// Whether the open made the file itself decides which rules apply to it
// and what a refused open must take away again, so the file is created
// exclusively or opened as it is. A symbolic link to nothing is there and
// missing at once: its target is created the same way, by its own name.
OpenedFile OpenOrCreate(const char* name, int flags, std::uint32_t creation) {
  if (creation == kOpenExisting) {
    return OpenedFile{OpenWaitingForLease(name, flags), false, name};
  }
  for (int attempt = 0; attempt <= kMostLinksFollowed; ++attempt) {
    VESK_BOUNDARY(attempt == kMostLinksFollowed);
    const int created = OpenWaitingForLease(name, flags | O_CREAT | O_EXCL);
    if (created >= 0 || errno != EEXIST) {
      return OpenedFile{created, created >= 0, name};
    }
    const int existing = OpenWaitingForLease(name, flags);
    if (existing >= 0 || errno != ENOENT) {
      return OpenedFile{existing, false, name};
    }
    const char* target = LinkTarget(name);
    if (target != nullptr) {
      name = target;
    } else if (errno != EINVAL && errno != ENOENT) {
      return OpenedFile{-1, false, name};
    }
    // Otherwise no link (any more): a file removed in between, which the
    // next attempt creates.
  }
  errno = ELOOP;
  return OpenedFile{-1, false, name};
}

// Windows refuses what POSIX allows here: a directory is no file, and a file
// without any write permission is read-only even for an administrator.
bool AcceptableAsWindowsFile(const struct stat& status, std::uint32_t access, bool created) {
  if (S_ISDIR(status.st_mode)) {
    return false;
  }
  const bool writes = (access & kGenericWrite) != 0;
  return created || !(writes && S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0);
}

// What fstat tells of a file whose size is asked, in static storage like all
// the library's state (calls never overlap): on the stack it would be
// cleared and guarded on every call, for a value only the system writes.
struct stat size_status;

// Why Windows refuses what POSIX allows, as errno gives reasons.
int WindowsRefusal(const struct stat& status) {
  return S_ISDIR(status.st_mode) ? EISDIR : EACCES;
}

// Where a move the system made leaves the pointer, stored as SetFilePointer
// stores it.
bool MovedTo(std::uint64_t position, std::uint32_t* distance_high, std::uint32_t* position_low) {
  if (distance_high != nullptr) {
    *distance_high = static_cast<std::uint32_t>(position >> 32);
  }
  if (position_low != nullptr) {
    *position_low = static_cast<std::uint32_t>(position);
  }
  return true;
}

// The pointer of anything but a regular file, out of the way of the moves
// in files. A device that takes every move and stays at 0 (/dev/null,
// /dev/zero) is given the whole position asked for, as Windows keeps it for
// NUL: the pointer is the handle's, whatever the device does with it. Out
// of line and cold, so that the seeks in files, which hosts make, keep
// nothing of it in their way.
[[gnu::noinline, gnu::cold]] bool MoveDevicePointer(int descriptor, std::int64_t target,
                                                    std::uint32_t* distance_high,
                                                    std::uint32_t* position_low) {
  if (lseek(descriptor, static_cast<off_t>(target), SEEK_SET) < 0) {
    return false;
  }
  return MovedTo(static_cast<std::uint64_t>(target), distance_high, position_low);
}

}  // namespace

Handle OpenSystemFile(const char* name, std::uint32_t access, std::uint32_t sharing,
                      std::uint32_t creation) {
  const std::uint32_t hosts_code = CurrentErrorCode();
  // Names are bytes here and reach the system as they are; one in the
  // marked form is its UTF-8, checked as strictly as on Windows, so that one
  // host script serves every build.
  if (name != nullptr && IsMarkedName(name)) {
    name += kNameMarkerLength;
    if (!IsStrictUtf8(name)) {
      return posix::FailedFor(EILSEQ, kInvalidHandle);
    }
  }
  bool valid = name != nullptr;
  const int flags = OpenFlags(access, creation, &valid);
  if (!valid) {
    return posix::FailedFor(name == nullptr ? EFAULT : EINVAL, kInvalidHandle);
  }
  const int record = posix::ReserveHandleRecord();
  if (record < 0) {
    return posix::FailedFor(EMFILE, kInvalidHandle);
  }
  const OpenedFile opened = OpenOrCreate(name, flags, creation);
  const int descriptor = AboveStandardStreams(opened.descriptor);
  // Why the open is refused, once it is: 0 while it is not.
  int refusal = descriptor < 0 ? errno : 0;
  struct stat status = {};
  if (refusal == 0 && fstat(descriptor, &status) != 0) {
    refusal = errno;
  }
  if (refusal == 0 && !AcceptableAsWindowsFile(status, access, opened.created)) {
    refusal = WindowsRefusal(status);
  }
  const bool regular = S_ISREG(status.st_mode);
  // Sharing is a rule for files: Windows does not lock NUL or a console
  // against other opens. A file another open holds against this one is that
  // open's file, also when this open created it, so it stays.
  bool shared_out = false;
  if (refusal == 0 && regular && !posix::ClaimSharing(descriptor, access, sharing)) {
    refusal = EBUSY;
    shared_out = true;
  }
  // CREATE_ALWAYS empties the file only once sharing allows this open, so a
  // refused open never costs another open's data.
  if (refusal == 0 && regular && creation == kCreateAlways && status.st_size != 0 &&
      posix::RobustFtruncate(descriptor, 0) != 0) {
    refusal = errno;
  }
  // Reads then wait for data as ReadFile does; the open itself did not wait.
  if (refusal == 0 && fcntl(descriptor, F_SETFL, 0) != 0) {
    refusal = errno;
  }
  if (refusal != 0) {
    if (opened.created && !shared_out) {
      unlink(opened.name);
    }
    if (descriptor >= 0) {
      close(descriptor);
    }
    posix::CancelHandleRecord(record);
    return posix::FailedFor(refusal, kInvalidHandle);
  }
  return Succeeded(hosts_code, posix::BindHandleRecord(record, descriptor, regular));
}

std::int32_t CloseSystemHandle(Handle handle) {
  const std::uint32_t hosts_code = CurrentErrorCode();
  const posix::OpenHandle* open = posix::FindOpenHandleOrRefuse(handle);
  if (open == nullptr) {
    return 0;
  }
  const int descriptor = open->descriptor;
  posix::ReleaseHandle(handle);
  // Retrying close after EINTR could close a descriptor reused meanwhile;
  // on Linux the descriptor is gone either way.
  close(descriptor);
  return Succeeded(hosts_code, 1);
}

// The size and the pointer calls make only system calls that leave errno
// alone when they succeed, so the host's needs no keeping there.
bool GetSystemFileSize(Handle handle, std::uint32_t* size_low, std::uint32_t* size_high) {
  *size_low = kInvalidFileSize;
  const posix::OpenHandle* open = posix::FindOpenHandleOrRefuse(handle);
  if (open == nullptr) {
    return false;
  }
  if (fstat(open->descriptor, &size_status) != 0) {
    return false;
  }
  const auto size = static_cast<std::uint64_t>(size_status.st_size);
  *size_low = static_cast<std::uint32_t>(size);
  *size_high = static_cast<std::uint32_t>(size >> 32);
  return true;
}

bool SetSystemFilePointer(Handle handle, std::uint32_t distance_low, std::uint32_t* distance_high,
                          std::uint32_t method, std::uint32_t* position_low) {
  const posix::OpenHandle* open = posix::FindOpenHandleOrRefuse(handle);
  if (open == nullptr) {
    return false;
  }
  const int descriptor = open->descriptor;
  // Without a high half the low half is a signed 32-bit distance.
  const std::int64_t distance =
      distance_high != nullptr
          ? static_cast<std::int64_t>((std::uint64_t{*distance_high} << 32) | distance_low)
          : std::int64_t{static_cast<std::int32_t>(distance_low)};
  std::int64_t origin = 0;
  if (method == kFileCurrent) {
    origin = lseek(descriptor, 0, SEEK_CUR);
  } else if (method == kFileEnd) {
    origin = fstat(descriptor, &size_status) == 0 ? size_status.st_size : -1;
  } else if (method != kFileBegin) {
    return posix::FailedFor(EINVAL, false);
  }
  if (origin < 0) {
    return false;
  }
  VESK_BOUNDARY(distance == INT64_MAX - origin);
  if (distance > 0 && origin > INT64_MAX - distance) {
    return posix::FailedFor(EOVERFLOW, false);
  }
  const std::int64_t target = origin + distance;
  // Windows refuses a move in front of the start of the file.
  VESK_BOUNDARY(target == 0);
  VESK_BOUNDARY(target == -1);
  if (target < 0) {
    return posix::FailedFor(EINVAL, false);
  }
  if (!open->regular_file) {
    return MoveDevicePointer(descriptor, target, distance_high, position_low);
  }
  const off_t moved_to = lseek(descriptor, static_cast<off_t>(target), SEEK_SET);
  if (moved_to < 0) {
    return false;
  }
  return MovedTo(static_cast<std::uint64_t>(moved_to), distance_high, position_low);
}

std::int32_t SetSystemEndOfFile(Handle handle) {
  const std::uint32_t hosts_code = CurrentErrorCode();
  const posix::OpenHandle* open = posix::FindOpenHandleOrRefuse(handle);
  if (open == nullptr) {
    return 0;
  }
  const int descriptor = open->descriptor;
  const off_t position = lseek(descriptor, 0, SEEK_CUR);
  if (position < 0) {
    return 0;
  }
  if (!posix::LengthAllowedBySizeLimit(descriptor, position)) {
    return posix::FailedFor(EFBIG, 0);
  }
  return posix::RobustFtruncate(descriptor, position) == 0 ? Succeeded(hosts_code, 1) : 0;
}

Handle CreateSystemDumpFile(const char* name) {
  const std::uint32_t hosts_code = CurrentErrorCode();
  const int record = posix::ReserveHandleRecord();
  if (record < 0) {
    return posix::FailedFor(EMFILE, kInvalidHandle);
  }
  const int descriptor = AboveStandardStreams(
      OpenWaitingForLease(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY));
  struct stat status = {};
  if (descriptor < 0 || fstat(descriptor, &status) != 0) {
    const std::uint32_t reason = CurrentErrorCode();
    if (descriptor >= 0) {
      close(descriptor);
    }
    posix::CancelHandleRecord(record);
    RestoreErrorCode(reason);
    return kInvalidHandle;
  }
  return Succeeded(hosts_code,
                   posix::BindHandleRecord(record, descriptor, S_ISREG(status.st_mode)));
}

}  // namespace vesk::platform
