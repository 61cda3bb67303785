/*
 * Opens a file for reading with the system's own calls, moves its pointer to an absolute position
 * and reports whether the system took it.
 */
#include "support/system_probe.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace vesk_test {

bool SystemAcceptsFilePointer(const std::string& path, std::int64_t position) {
#if defined(_WIN32)
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  LARGE_INTEGER distance;
  distance.QuadPart = position;
  const bool accepted = SetFilePointerEx(file, distance, nullptr, FILE_BEGIN) != FALSE;
  CloseHandle(file);
  return accepted;
#else
  const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // lseek returns the resulting offset, or -1 when it refuses.
  const bool accepted = lseek(descriptor, position, SEEK_SET) == position;
  close(descriptor);
  return accepted;
#endif
}

}  // namespace vesk_test
