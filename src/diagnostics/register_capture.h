#ifndef VESK_DIAGNOSTICS_REGISTER_CAPTURE_H
#define VESK_DIAGNOSTICS_REGISTER_CAPTURE_H

// Where register_capture_x86.S provides ShowRegisters; elsewhere it is plain
// C++ and shows zeros.
#if (defined(__x86_64__) && !defined(_WIN32)) || defined(__i386__)
#define VESK_REGISTER_CAPTURE_IN_ASSEMBLY 1
#else
#define VESK_REGISTER_CAPTURE_IN_ASSEMBLY 0
#endif

#endif  // VESK_DIAGNOSTICS_REGISTER_CAPTURE_H
