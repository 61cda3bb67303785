// Which builds take ShowRegisters from assembly.
#ifndef VESK_DIAGNOSTICS_REGISTER_CAPTURE_H
#define VESK_DIAGNOSTICS_REGISTER_CAPTURE_H

// Where register_capture_x86.S provides ShowRegisters (i386, x86-64 with the
// System V or the Microsoft convention); elsewhere it is plain C++ and shows
// zeros.
#if defined(__x86_64__) || defined(__i386__)
#define VESK_REGISTER_CAPTURE_IN_ASSEMBLY 1
#else
#define VESK_REGISTER_CAPTURE_IN_ASSEMBLY 0
#endif

#endif  // VESK_DIAGNOSTICS_REGISTER_CAPTURE_H
