// CallShowRegistersWith(const uint32_t in[10], uint32_t out[12]): loads
// EAX, EBX, ECX, EDX, EDI, ESI (and on x86-64 R8D to R11D) from in, sets the
// carry flag, calls ShowRegisters, and stores what those registers and the
// flags hold afterwards: out[0..5] the six, out[6] the flags before the
// call, out[7] the flags after it, out[8..11] R8D to R11D.
#include "diagnostics/register_capture.h"

#if VESK_REGISTER_CAPTURE_IN_ASSEMBLY

        .intel_syntax noprefix
        .text

#if defined(__x86_64__) && defined(_WIN32)

// The Microsoft x64 convention: in is in RCX, out in RDX; RBX, RBP, RDI,
// RSI and R12 to R15 belong to the caller.
        .globl  CallShowRegistersWith
        .def    CallShowRegistersWith; .scl 2; .type 32; .endef
        .seh_proc CallShowRegistersWith
CallShowRegistersWith:
        push    rbx
        .seh_pushreg rbx
        push    rbp
        .seh_pushreg rbp
        push    rdi
        .seh_pushreg rdi
        push    rsi
        .seh_pushreg rsi
        push    r12
        .seh_pushreg r12
        push    r13
        .seh_pushreg r13
        push    r14
        .seh_pushreg r14
        push    r15
        .seh_pushreg r15
        sub     rsp, 40
        .seh_stackalloc 40
        .seh_endprologue
        mov     r15, rdx
        mov     r14, rcx
        mov     eax, dword ptr [r14 + 0]
        mov     ebx, dword ptr [r14 + 4]
        mov     ecx, dword ptr [r14 + 8]
        mov     edx, dword ptr [r14 + 12]
        mov     edi, dword ptr [r14 + 16]
        mov     esi, dword ptr [r14 + 20]
        mov     r8d, dword ptr [r14 + 24]
        mov     r9d, dword ptr [r14 + 28]
        mov     r10d, dword ptr [r14 + 32]
        mov     r11d, dword ptr [r14 + 36]
        stc
        pushfq
        pop     r13
        call    ShowRegisters
        pushfq
        pop     r12
        mov     dword ptr [r15 + 0], eax
        mov     dword ptr [r15 + 4], ebx
        mov     dword ptr [r15 + 8], ecx
        mov     dword ptr [r15 + 12], edx
        mov     dword ptr [r15 + 16], edi
        mov     dword ptr [r15 + 20], esi
        mov     dword ptr [r15 + 24], r13d
        mov     dword ptr [r15 + 28], r12d
        mov     dword ptr [r15 + 32], r8d
        mov     dword ptr [r15 + 36], r9d
        mov     dword ptr [r15 + 40], r10d
        mov     dword ptr [r15 + 44], r11d
        add     rsp, 40
        pop     r15
        pop     r14
        pop     r13
        pop     r12
        pop     rsi
        pop     rdi
        pop     rbp
        pop     rbx
        ret
        .seh_endproc

#elif defined(__x86_64__)

        .globl  CallShowRegistersWith
        .type   CallShowRegistersWith, @function
CallShowRegistersWith:
        push    rbx
        push    rbp
        push    r12
        push    r13
        push    r14
        push    r15
        sub     rsp, 8
        mov     r15, rsi
        mov     r14, rdi
        mov     eax, dword ptr [r14 + 0]
        mov     ebx, dword ptr [r14 + 4]
        mov     ecx, dword ptr [r14 + 8]
        mov     edx, dword ptr [r14 + 12]
        mov     edi, dword ptr [r14 + 16]
        mov     esi, dword ptr [r14 + 20]
        mov     r8d, dword ptr [r14 + 24]
        mov     r9d, dword ptr [r14 + 28]
        mov     r10d, dword ptr [r14 + 32]
        mov     r11d, dword ptr [r14 + 36]
        stc
        pushfq
        pop     r13
        call    ShowRegisters
        pushfq
        pop     r12
        mov     dword ptr [r15 + 0], eax
        mov     dword ptr [r15 + 4], ebx
        mov     dword ptr [r15 + 8], ecx
        mov     dword ptr [r15 + 12], edx
        mov     dword ptr [r15 + 16], edi
        mov     dword ptr [r15 + 20], esi
        mov     dword ptr [r15 + 24], r13d
        mov     dword ptr [r15 + 28], r12d
        mov     dword ptr [r15 + 32], r8d
        mov     dword ptr [r15 + 36], r9d
        mov     dword ptr [r15 + 40], r10d
        mov     dword ptr [r15 + 44], r11d
        add     rsp, 8
        pop     r15
        pop     r14
        pop     r13
        pop     r12
        pop     rbp
        pop     rbx
        ret
        .size   CallShowRegistersWith, . - CallShowRegistersWith

#elif defined(__i386__)

#if defined(_WIN32)
#define SYMBOL(name) _##name
#else
#define SYMBOL(name) name
#endif

        .globl  SYMBOL(CallShowRegistersWith)
SYMBOL(CallShowRegistersWith):
        push    ebp
        mov     ebp, esp
        push    ebx
        push    esi
        push    edi
        sub     esp, 16
        mov     ecx, dword ptr [ebp + 12]
        mov     dword ptr [ebp - 16], ecx
        mov     eax, dword ptr [ebp + 8]
        mov     ebx, dword ptr [eax + 4]
        mov     ecx, dword ptr [eax + 8]
        mov     edx, dword ptr [eax + 12]
        mov     edi, dword ptr [eax + 16]
        mov     esi, dword ptr [eax + 20]
        mov     eax, dword ptr [eax + 0]
        stc
        pushfd
        pop     dword ptr [ebp - 20]
        call    SYMBOL(ShowRegisters)
        pushfd
        pop     dword ptr [ebp - 24]
        xchg    eax, dword ptr [ebp - 16]
        mov     dword ptr [eax + 4], ebx
        mov     dword ptr [eax + 8], ecx
        mov     dword ptr [eax + 12], edx
        mov     dword ptr [eax + 16], edi
        mov     dword ptr [eax + 20], esi
        mov     ecx, dword ptr [ebp - 16]
        mov     dword ptr [eax + 0], ecx
        mov     ecx, dword ptr [ebp - 20]
        mov     dword ptr [eax + 24], ecx
        mov     ecx, dword ptr [ebp - 24]
        mov     dword ptr [eax + 28], ecx
        lea     esp, [ebp - 12]
        pop     edi
        pop     esi
        pop     ebx
        pop     ebp
        ret

#endif

#endif  // VESK_REGISTER_CAPTURE_IN_ASSEMBLY

#if defined(__ELF__)
        .section .note.GNU-stack, "", %progbits
#endif
