// The register, text and hex-view message boxes for chasing faults.
#include "diagnostics/displays.h"

#include <cstdint>

#include "diagnostics/coverage.h"
#include "diagnostics/hex_digits.h"
#include "diagnostics/register_capture.h"
#include "platform/system.h"

namespace vesk {

namespace {

constexpr int kRegisterLineLength = 15;
constexpr int kHexViewRowBytes = 16;
constexpr const char* kRegisterLabels[kRegisterCount] = {"EAX", "EBX", "ECX", "EDX", "EDI", "ESI"};

// Cancel (also the Esc key) ends the process; OK, or 0 when no box could be
// shown, returns to the caller with the thread's error code as it was: the
// code around the call may be about to report it.
void ShowBoxOrExit(const char* text, const char* caption) {
  const std::uint32_t error_code = platform::CurrentErrorCode();
  if (platform::ShowSystemMessageBox(text, caption, platform::kMbOkCancel) == platform::kIdCancel) {
    platform::ExitSystemProcess(0);
  }
  platform::RestoreErrorCode(error_code);
}

std::uint32_t HexViewRows(std::uint32_t length) {
  const std::uint32_t rows = length / kHexViewRowBytes + (length % kHexViewRowBytes != 0 ? 1 : 0);
  VESK_BOUNDARY(rows == kHexViewMaxRows);
  VESK_BOUNDARY(rows == kHexViewMaxRows + 1);
  return rows < kHexViewMaxRows ? rows : kHexViewMaxRows;
}

void BuildHexViewRow(const std::uint8_t* row, char* line) {
  for (int k = 0; k < kHexViewRowLength; ++k) {
    line[k] = ' ';
  }
  // A wider address shows its low 32 bits, so every row keeps its layout.
  WordToHex(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(row)), line);
  line[78] = '*';
  for (int k = 0; k < kHexViewRowBytes; ++k) {
    const HexPair pair = ByteToHex(row[k]);
    line[12 + 4 * k] = pair.high;
    line[13 + 4 * k] = pair.low;
    VESK_BOUNDARY(row[k] == 0x1F);
    VESK_BOUNDARY(row[k] == 0x20);
    VESK_BOUNDARY(row[k] == 0x7E);
    VESK_BOUNDARY(row[k] == 0x7F);
    line[79 + k] = row[k] >= 0x20 && row[k] <= 0x7E ? static_cast<char>(row[k]) : '_';
  }
  line[95] = '*';
  line[96] = '\n';
}

}  // namespace

void BuildRegisterText(const std::uint32_t values[kRegisterCount],
                       char text[kRegisterTextLength + 1]) {
  for (int r = 0; r < kRegisterCount; ++r) {
    char* line = text + r * kRegisterLineLength;
    line[0] = kRegisterLabels[r][0];
    line[1] = kRegisterLabels[r][1];
    line[2] = kRegisterLabels[r][2];
    line[3] = ' ';
    line[4] = '=';
    line[5] = ' ';
    WordToHex(values[r], line + 6);
    line[14] = '\n';
  }
  text[kRegisterTextLength] = '\0';
}

void BuildHexViewText(const void* start, std::uint32_t length, char text[kHexViewBufferSize]) {
  const auto* first = static_cast<const std::uint8_t*>(start);
  const std::uint32_t rows = HexViewRows(length);
  for (std::uint32_t row = 0; row < rows; ++row) {
    BuildHexViewRow(first + row * kHexViewRowBytes, text + row * kHexViewRowLength);
  }
  text[rows * kHexViewRowLength] = '\0';
}

void ShowString(const char* text, const char* caption) {
  ShowBoxOrExit(text, caption != nullptr ? caption : "Stringanzeige ");
}

void ShowHexString(const void* start, std::uint32_t length, const char* caption) {
  char text[kHexViewBufferSize];
  BuildHexViewText(start, length, text);
  ShowBoxOrExit(text, caption != nullptr ? caption : "Hex-Stringanzeige ");
}

}  // namespace vesk

extern "C" {

void ShowRegisterValues(const std::uint32_t values[vesk::kRegisterCount]) {
  char text[vesk::kRegisterTextLength + 1];
  vesk::BuildRegisterText(values, text);
  vesk::ShowBoxOrExit(text, "Registeranzeige");
}

#if !VESK_REGISTER_CAPTURE_IN_ASSEMBLY
// No way to read this processor's registers at the call: the text keeps its
// layout and shows zeros.
void ShowRegisters(void) {
  const std::uint32_t zeros[vesk::kRegisterCount] = {};
  ShowRegisterValues(zeros);
}
#endif
}
