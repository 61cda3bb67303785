// The Windows kernel file services, stood in for with POSIX descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/posix/handle_table.h"
#include "platform/posix/share_locks.h"
#include "platform/system.h"

namespace vesk::platform {

namespace {

// Linux moves at most this much in one call; larger counts go in pieces.
constexpr std::uint32_t kLargestSingleTransfer = 0x40000000u;

int OpenFlags(std::uint32_t access, std::uint32_t creation, bool* valid) {
  const bool reads = (access & kGenericRead) != 0;
  const bool writes = (access & kGenericWrite) != 0;
  int flags = O_CLOEXEC | O_NOCTTY;
  if (reads && writes) {
    flags |= O_RDWR;
  } else if (writes) {
    flags |= O_WRONLY;
  } else if (reads) {
    flags |= O_RDONLY;
  } else {
    *valid = false;
  }
  switch (creation) {
    case kOpenExisting:
      break;
    case kCreateAlways:
    case kOpenAlways:
      flags |= O_CREAT;
      break;
    default:
      *valid = false;
  }
  return flags;
}

int OpenRetrying(const char* name, int flags) {
  int descriptor = -1;
  do {
    descriptor = open(name, flags, 0666);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

// Windows refuses what POSIX allows here: a directory is no file, and a file
// without any write permission is read-only even for an administrator.
bool AcceptableAsWindowsFile(const struct stat& status, std::uint32_t access) {
  if (S_ISDIR(status.st_mode)) {
    return false;
  }
  const bool writes = (access & kGenericWrite) != 0;
  return !(writes && S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0);
}

}  // namespace

Handle OpenSystemFile(const char* name, std::uint32_t access, std::uint32_t sharing,
                      std::uint32_t creation) {
  bool valid = name != nullptr;
  const int flags = OpenFlags(access, creation, &valid);
  if (!valid) {
    return kInvalidHandle;
  }
  const int record = posix::ReserveHandleRecord();
  if (record < 0) {
    return kInvalidHandle;
  }
  // CREATE_ALWAYS empties the file only once sharing allows this open, so a
  // refused open never costs another open's data: no O_TRUNC here.
  const int descriptor = OpenRetrying(name, flags);
  struct stat status = {};
  const bool opened = descriptor >= 0 && fstat(descriptor, &status) == 0 &&
                      AcceptableAsWindowsFile(status, access) &&
                      posix::ClaimSharing(descriptor, access, sharing);
  const bool emptied = !opened || creation != kCreateAlways || !S_ISREG(status.st_mode) ||
                       status.st_size == 0 || ftruncate(descriptor, 0) == 0;
  if (!opened || !emptied) {
    if (descriptor >= 0) {
      close(descriptor);
    }
    posix::CancelHandleRecord(record);
    return kInvalidHandle;
  }
  return posix::BindHandleRecord(record, descriptor);
}

namespace {

// Moves the whole count unless the end of the file or an error stops it:
// the system may move less per call than asked, and a signal may interrupt
// a call before it moved anything. *moved gets what really moved. A whole
// piece is tested first: that is nearly every call, and after a system call
// the less runs before returning, the better.
template <typename Call>
bool TransferWhole(Call call, std::uint32_t count, std::uint32_t* moved) {
  std::uint32_t total = 0;
  while (total < count) {
    const std::uint32_t piece =
        count - total < kLargestSingleTransfer ? count - total : kLargestSingleTransfer;
    const ssize_t result = call(total, piece);
    if (result == static_cast<ssize_t>(piece)) {
      total += piece;
      continue;
    }
    if (result < 0 && errno == EINTR) {
      continue;
    }
    if (result <= 0) {
      *moved = total;
      return result == 0;
    }
    total += static_cast<std::uint32_t>(result);
  }
  *moved = total;
  return true;
}

}  // namespace

bool ReadSystemFile(Handle handle, void* destination, std::uint32_t count, std::uint32_t* moved) {
  *moved = 0;
  const int descriptor = posix::DescriptorOfHandle(handle);
  if (descriptor < 0) {
    return false;
  }
  auto* bytes = static_cast<char*>(destination);
  // A read of 0 bytes is the end of the file: a success, as on Windows.
  return TransferWhole([&](std::uint32_t done,
                           std::uint32_t piece) { return read(descriptor, bytes + done, piece); },
                       count, moved);
}

bool WriteSystemFile(Handle handle, const void* source, std::uint32_t count, std::uint32_t* moved) {
  *moved = 0;
  const int descriptor = posix::DescriptorOfHandle(handle);
  if (descriptor < 0) {
    return false;
  }
  const auto* bytes = static_cast<const char*>(source);
  // A full disk or a size limit stops the write; what landed is reported.
  return TransferWhole([&](std::uint32_t done,
                           std::uint32_t piece) { return write(descriptor, bytes + done, piece); },
                       count, moved) &&
         *moved == count;
}

std::int32_t CloseSystemHandle(Handle handle) {
  const int descriptor = posix::DescriptorOfHandle(handle);
  if (descriptor < 0) {
    return 0;
  }
  posix::ReleaseHandle(handle);
  // Retrying close after EINTR could close a descriptor reused meanwhile;
  // on Linux the descriptor is gone either way.
  close(descriptor);
  return 1;
}

std::uint32_t GetSystemFileSize(Handle handle, std::uint32_t* size_high, bool* failed) {
  const int descriptor = posix::DescriptorOfHandle(handle);
  struct stat status = {};
  if (descriptor < 0 || fstat(descriptor, &status) != 0) {
    *failed = true;
    return 0xFFFFFFFFu;
  }
  const auto size = static_cast<std::uint64_t>(status.st_size);
  *failed = false;
  *size_high = static_cast<std::uint32_t>(size >> 32);
  return static_cast<std::uint32_t>(size);
}

std::uint32_t SetSystemFilePointer(Handle handle, std::uint32_t distance_low,
                                   std::uint32_t* distance_high, std::uint32_t method,
                                   bool* failed) {
  *failed = true;
  const int descriptor = posix::DescriptorOfHandle(handle);
  if (descriptor < 0) {
    return 0xFFFFFFFFu;
  }
  // Without a high half the low half is a signed 32-bit distance.
  const std::int64_t distance =
      distance_high != nullptr
          ? static_cast<std::int64_t>((std::uint64_t{*distance_high} << 32) | distance_low)
          : std::int64_t{static_cast<std::int32_t>(distance_low)};
  std::int64_t origin = 0;
  if (method == kFileCurrent) {
    origin = lseek(descriptor, 0, SEEK_CUR);
  } else if (method == kFileEnd) {
    struct stat status = {};
    origin = fstat(descriptor, &status) == 0 ? status.st_size : -1;
  } else if (method != kFileBegin) {
    return 0xFFFFFFFFu;
  }
  if (origin < 0 || (distance > 0 && origin > INT64_MAX - distance)) {
    return 0xFFFFFFFFu;
  }
  const std::int64_t target = origin + distance;
  // Windows refuses a move in front of the start of the file.
  if (target < 0) {
    return 0xFFFFFFFFu;
  }
  const off_t moved_to = lseek(descriptor, static_cast<off_t>(target), SEEK_SET);
  if (moved_to < 0) {
    return 0xFFFFFFFFu;
  }
  const auto position = static_cast<std::uint64_t>(moved_to);
  *failed = false;
  if (distance_high != nullptr) {
    *distance_high = static_cast<std::uint32_t>(position >> 32);
  }
  return static_cast<std::uint32_t>(position);
}

std::int32_t SetSystemEndOfFile(Handle handle) {
  const int descriptor = posix::DescriptorOfHandle(handle);
  if (descriptor < 0) {
    return 0;
  }
  const off_t position = lseek(descriptor, 0, SEEK_CUR);
  if (position < 0) {
    return 0;
  }
  int result = -1;
  do {
    result = ftruncate(descriptor, position);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 1 : 0;
}

Handle CreateSystemDumpFile(const char* name) {
  if (name == nullptr) {
    return kInvalidHandle;
  }
  const int record = posix::ReserveHandleRecord();
  if (record < 0) {
    return kInvalidHandle;
  }
  const int descriptor = OpenRetrying(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    posix::CancelHandleRecord(record);
    return kInvalidHandle;
  }
  return posix::BindHandleRecord(record, descriptor);
}

}  // namespace vesk::platform
