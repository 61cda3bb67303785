// ShowRegisters: takes EAX, EBX, ECX, EDX, EDI and ESI before any
// instruction of the routine changes them, saves every other register, the
// flags and the x87/SSE state, and restores them all before it returns, so
// that a call can stand anywhere without changing what the code around it
// does.
#include "diagnostics/register_capture.h"

#if VESK_REGISTER_CAPTURE_IN_ASSEMBLY

        .intel_syntax noprefix
        .text

#if defined(__x86_64__) && defined(_WIN32)

// The Microsoft x64 convention: the argument goes in RCX, the caller of
// ShowRegisterValues leaves 32 bytes of shadow space above its return
// address, and every frame is described for the unwinder (the .seh
// directives), so that an exception raised while the box is up still
// reaches the host's handlers. The volatile registers are saved too, and
// fxsave keeps XMM0 to XMM15 with the x87 state.
        .globl  ShowRegisters
        .def    ShowRegisters; .scl 2; .type 32; .endef
        .seh_proc ShowRegisters
ShowRegisters:
        pushfq
        .seh_stackalloc 8
        push    rax
        .seh_pushreg rax
        push    rbx
        .seh_pushreg rbx
        push    rcx
        .seh_pushreg rcx
        push    rdx
        .seh_pushreg rdx
        push    rsi
        .seh_pushreg rsi
        push    rdi
        .seh_pushreg rdi
        push    rbp
        .seh_pushreg rbp
        push    r8
        .seh_pushreg r8
        push    r9
        .seh_pushreg r9
        push    r10
        .seh_pushreg r10
        push    r11
        .seh_pushreg r11
        push    r12
        .seh_pushreg r12
        push    r13
        .seh_pushreg r13
        push    r14
        .seh_pushreg r14
        push    r15
        .seh_pushreg r15
        mov     rbp, rsp
        .seh_setframe rbp, 0
        .seh_endprologue
        sub     rsp, 512 + 64
        and     rsp, -16
        fxsave64 [rsp + 64]
        mov     dword ptr [rsp + 32], eax
        mov     dword ptr [rsp + 36], ebx
        mov     dword ptr [rsp + 40], ecx
        mov     dword ptr [rsp + 44], edx
        mov     dword ptr [rsp + 48], edi
        mov     dword ptr [rsp + 52], esi
        lea     rcx, [rsp + 32]
        cld
        call    ShowRegisterValues
        fxrstor64 [rsp + 64]
        mov     rsp, rbp
        pop     r15
        pop     r14
        pop     r13
        pop     r12
        pop     r11
        pop     r10
        pop     r9
        pop     r8
        pop     rbp
        pop     rdi
        pop     rsi
        pop     rdx
        pop     rcx
        pop     rbx
        pop     rax
        popfq
        ret
        .seh_endproc

#elif defined(__x86_64__)

        .globl  ShowRegisters
        .hidden ShowRegisters
        .type   ShowRegisters, @function
ShowRegisters:
        pushfq
        push    rax
        push    rbx
        push    rcx
        push    rdx
        push    rsi
        push    rdi
        push    rbp
        push    r8
        push    r9
        push    r10
        push    r11
        push    r12
        push    r13
        push    r14
        push    r15
        mov     rbp, rsp
        sub     rsp, 512 + 32
        and     rsp, -16
        fxsave64 [rsp + 32]
        mov     dword ptr [rsp + 0], eax
        mov     dword ptr [rsp + 4], ebx
        mov     dword ptr [rsp + 8], ecx
        mov     dword ptr [rsp + 12], edx
        mov     dword ptr [rsp + 16], edi
        mov     dword ptr [rsp + 20], esi
        mov     rdi, rsp
        cld
        call    ShowRegisterValues
        fxrstor64 [rsp + 32]
        mov     rsp, rbp
        pop     r15
        pop     r14
        pop     r13
        pop     r12
        pop     r11
        pop     r10
        pop     r9
        pop     r8
        pop     rbp
        pop     rdi
        pop     rsi
        pop     rdx
        pop     rcx
        pop     rbx
        pop     rax
        popfq
        ret
        .size   ShowRegisters, . - ShowRegisters

#elif defined(__i386__)

#if defined(_WIN32)
#define SYMBOL(name) _##name
#else
#define SYMBOL(name) name
#endif

        .globl  SYMBOL(ShowRegisters)
#if !defined(_WIN32)
        .hidden ShowRegisters
        .type   ShowRegisters, @function
#endif
SYMBOL(ShowRegisters):
        pushfd
        pushad
        mov     ebp, esp
        sub     esp, 512 + 32
        and     esp, -16
        fxsave  [esp + 32]
        mov     dword ptr [esp + 8], eax
        mov     dword ptr [esp + 12], ebx
        mov     dword ptr [esp + 16], ecx
        mov     dword ptr [esp + 20], edx
        mov     dword ptr [esp + 24], edi
        mov     dword ptr [esp + 28], esi
        lea     eax, [esp + 8]
        mov     dword ptr [esp], eax
        cld
        call    SYMBOL(ShowRegisterValues)
        fxrstor [esp + 32]
        mov     esp, ebp
        popad
        popfd
        ret

#endif

#endif  // VESK_REGISTER_CAPTURE_IN_ASSEMBLY

#if defined(__ELF__)
        .section .note.GNU-stack, "", %progbits
#endif
