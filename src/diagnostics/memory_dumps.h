// Memory dumps to files for chasing faults in the library's own code: raw
// copies into "SnapFile??.dmp" and formatted hex dumps collected in
// "SnapFile00.txt", both in the current directory. Not exported and called
// by no operation; they touch no state of the library but DumpHandle.
#ifndef VESK_DIAGNOSTICS_MEMORY_DUMPS_H
#define VESK_DIAGNOSTICS_MEMORY_DUMPS_H

#include <cstdint>

#include "platform/system.h"

namespace vesk {

// Steps of DumpMemory, taken in this order when their bit is set.
inline constexpr std::uint32_t DumpOpen = 1;
inline constexpr std::uint32_t DumpWrite = 2;
inline constexpr std::uint32_t DumpClose = 4;

inline constexpr int kDumpHeaderLength = 22;
inline constexpr int kDumpLineLength = 82;

// The open text dump file; 0 while none is open.
extern platform::Handle DumpHandle;

// Copies the bytes from start to end, both inclusive, into "SnapFile" plus
// the two characters in bits 15-8 and 7-0 of id plus ".dmp" (a zero
// character ends the name early). An end below start leaves an empty file.
void SnapMemory(const void* start, const void* end, std::uint32_t id);

// With DumpWrite, appends a 22-byte header carrying the four characters of
// id and one 82-byte line per 16 bytes counted from start, as long as the
// row start is not above end (whole rows are read).
void DumpMemory(const void* start, const void* end, std::uint32_t id, std::uint32_t flags);

}  // namespace vesk

#endif  // VESK_DIAGNOSTICS_MEMORY_DUMPS_H
