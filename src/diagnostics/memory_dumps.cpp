// Raw and formatted memory dumps into files of the current directory.
#include "diagnostics/memory_dumps.h"

#include <cstdint>

#include "diagnostics/coverage.h"
#include "diagnostics/hex_digits.h"

namespace vesk {

platform::Handle DumpHandle = 0;

namespace {

constexpr int kDumpRowBytes = 16;
// A raw dump goes out in one write unless it is larger than one call moves.
constexpr std::uintptr_t kLargestRawWrite = 0x80000000u;

void WriteAll(platform::Handle handle, const char* bytes, std::uintptr_t count) {
  while (count > 0) {
    VESK_BOUNDARY(count == kLargestRawWrite);
    VESK_BOUNDARY(count == kLargestRawWrite + 1);
    const auto piece =
        static_cast<std::uint32_t>(count < kLargestRawWrite ? count : kLargestRawWrite);
    std::uint32_t written = 0;
    platform::WriteSystemFile(handle, bytes, piece, &written);
    if (written != piece) {
      return;
    }
    bytes += piece;
    count -= piece;
  }
}

void WriteHeaderRecord(std::uint32_t id) {
  char record[kDumpHeaderLength + 1] = "\r\n    Dump. Id=     \r\n";
  record[15] = static_cast<char>(id >> 24);
  record[16] = static_cast<char>(id >> 16);
  record[17] = static_cast<char>(id >> 8);
  record[18] = static_cast<char>(id);
  std::uint32_t written = 0;
  platform::WriteSystemFile(DumpHandle, record, kDumpHeaderLength, &written);
}

// Byte k's digit pair: eight groups of two bytes, one blank between groups
// and two between the fourth and the fifth.
int HexColumnOf(int k) {
  return 10 + 5 * (k / 2) + 2 * (k % 2) + (k >= 8 ? 1 : 0);
}

void BuildDumpLine(const std::uint8_t* row, char line[kDumpLineLength]) {
  for (int k = 0; k < kDumpLineLength - 2; ++k) {
    line[k] = ' ';
  }
  line[80] = '\r';
  line[81] = '\n';
  // A wider address shows its low 32 bits, so every line keeps its layout.
  WordToHex(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(row)), line);
  line[60] = '*';
  for (int k = 0; k < kDumpRowBytes; ++k) {
    const HexPair pair = ByteToHex(row[k]);
    line[HexColumnOf(k)] = pair.high;
    line[HexColumnOf(k) + 1] = pair.low;
    VESK_BOUNDARY(row[k] == 0x1F);
    VESK_BOUNDARY(row[k] == 0x20);
    line[61 + k] = row[k] < 0x20 ? '_' : static_cast<char>(row[k]);
  }
  line[77] = '*';
}

void WriteDump(const void* start, const void* end, std::uint32_t id) {
  WriteHeaderRecord(id);
  const auto last = reinterpret_cast<std::uintptr_t>(end);
  for (auto row = reinterpret_cast<std::uintptr_t>(start); row <= last; row += kDumpRowBytes) {
    char line[kDumpLineLength];
    BuildDumpLine(reinterpret_cast<const std::uint8_t*>(row), line);
    std::uint32_t written = 0;
    platform::WriteSystemFile(DumpHandle, line, kDumpLineLength, &written);
    // The row that holds the last byte is the last, so the next row's
    // address never wraps round the top of the address space.
    VESK_BOUNDARY(last - row == kDumpRowBytes - 1);
    VESK_BOUNDARY(last - row == kDumpRowBytes);
    if (last - row < kDumpRowBytes) {
      break;
    }
  }
}

}  // namespace

void SnapMemory(const void* start, const void* end, std::uint32_t id) {
  // The thread's error code is the code's around the call: put back at the
  // end, whatever the file calls left.
  const std::uint32_t error_code = platform::CurrentErrorCode();
  char name[] = "SnapFile??.dmp";
  int length = 8;
  const char characters[2] = {static_cast<char>(id >> 8), static_cast<char>(id)};
  for (const char character : characters) {
    if (character == '\0') {
      break;
    }
    name[length++] = character;
  }
  if (length == 10) {
    name[length++] = '.';
    name[length++] = 'd';
    name[length++] = 'm';
    name[length++] = 'p';
  }
  name[length] = '\0';

  const platform::Handle handle = platform::CreateSystemDumpFile(name);
  if (handle != platform::kInvalidHandle) {
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    const auto last = reinterpret_cast<std::uintptr_t>(end);
    // An end below start is an empty range, not a count that wraps round.
    VESK_BOUNDARY(last == first);
    VESK_BOUNDARY(last == first - 1);
    if (last >= first) {
      WriteAll(handle, static_cast<const char*>(start), last - first + 1);
    }
    platform::CloseSystemHandle(handle);
  }
  platform::RestoreErrorCode(error_code);
}

void DumpMemory(const void* start, const void* end, std::uint32_t id, std::uint32_t flags) {
  const std::uint32_t error_code = platform::CurrentErrorCode();
  if ((flags & DumpOpen) != 0) {
    // A second open would otherwise leak the first file's handle.
    if (DumpHandle != 0) {
      platform::CloseSystemHandle(DumpHandle);
      DumpHandle = 0;
    }
    const platform::Handle handle = platform::CreateSystemDumpFile("SnapFile00.txt");
    if (handle != platform::kInvalidHandle) {
      DumpHandle = handle;
    }
  }
  if ((flags & DumpWrite) != 0 && DumpHandle != 0) {
    WriteDump(start, end, id);
  }
  if ((flags & DumpClose) != 0 && DumpHandle != 0) {
    platform::CloseSystemHandle(DumpHandle);
    DumpHandle = 0;
  }
  platform::RestoreErrorCode(error_code);
}

}  // namespace vesk
