// Message-box displays for chasing faults in the library's own code. Not
// exported and called by no operation; a call placed anywhere changes
// nothing but shows a box. OK goes on, Cancel ends the process with exit
// code 0.
#ifndef VESK_DIAGNOSTICS_DISPLAYS_H
#define VESK_DIAGNOSTICS_DISPLAYS_H

#include <cstdint>

namespace vesk {

inline constexpr int kRegisterCount = 6;
inline constexpr int kRegisterTextLength = 90;
inline constexpr int kHexViewRowLength = 97;
inline constexpr int kHexViewMaxRows = 8;
inline constexpr int kHexViewBufferSize = 800;

// Builds the 90-character register text and its NUL: EAX, EBX, ECX, EDX,
// EDI, ESI in that order, one "EAX = 1234ABCD\n" line each.
void BuildRegisterText(const std::uint32_t values[kRegisterCount],
                       char text[kRegisterTextLength + 1]);

// Builds the hex view of up to eight 16-byte rows and its NUL. Reads whole
// rows: the length rounded up to 16, at most 128 bytes.
void BuildHexViewText(const void* start, std::uint32_t length, char text[kHexViewBufferSize]);

// Shows the text unchanged; a null caption selects "Stringanzeige ".
void ShowString(const char* text, const char* caption);

// Shows up to 128 bytes from start; a null caption selects
// "Hex-Stringanzeige ".
void ShowHexString(const void* start, std::uint32_t length, const char* caption);

}  // namespace vesk

extern "C" {

// Shows EAX, EBX, ECX, EDX, EDI and ESI as they were when it was called (the
// low halves of RAX ... RSI on x86-64, zeros on other processors). Every
// register and the flags are as they were when it returns.
void ShowRegisters(void);

// The part of ShowRegisters behind its assembly entry.
void ShowRegisterValues(const std::uint32_t values[vesk::kRegisterCount]);
}

#endif  // VESK_DIAGNOSTICS_DISPLAYS_H
