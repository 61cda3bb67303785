// Questions for the system itself, never through the library under test, so
// that a fault of the library cannot change what a test expects of it.
#ifndef VESK_TESTS_SUPPORT_SYSTEM_PROBE_H
#define VESK_TESTS_SUPPORT_SYSTEM_PROBE_H

#include <cstdint>
#include <string>

namespace vesk_test {

// Whether the file system holding the existing file at path takes a file
// pointer at position (ext4 refuses one past 16 TiB, others do not).
bool SystemAcceptsFilePointer(const std::string& path, std::int64_t position);

}  // namespace vesk_test

#endif  // VESK_TESTS_SUPPORT_SYSTEM_PROBE_H
