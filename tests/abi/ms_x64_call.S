// uint64_t CallCheckingRegisters(const void* function,
//                                const uint64_t arguments[4],
//                                uint32_t* changed)
// Calls function the way a Microsoft x64 host does: the four arguments in
// RCX, RDX, R8 and R9, 32 bytes of shadow space, the stack aligned to 16.
// Before the call every register the callee must keep (RBX, RBP, RDI, RSI,
// R12 to R15, XMM6 to XMM15) gets a value of its own; *changed gets a bit
// for each that came back different (bits 0-7 the general ones, 8-17
// XMM6 to XMM15) and bit 31 when the stack pointer did.
        .intel_syntax noprefix

        .bss
        .p2align 3
saved_stack_pointer:
        .space  8

        .text
        .globl  CallCheckingRegisters
        .def    CallCheckingRegisters; .scl 2; .type 32; .endef
        .seh_proc CallCheckingRegisters
CallCheckingRegisters:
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
        sub     rsp, 232
        .seh_stackalloc 232
        movdqa  [rsp + 48], xmm6
        .seh_savexmm xmm6, 48
        movdqa  [rsp + 64], xmm7
        .seh_savexmm xmm7, 64
        movdqa  [rsp + 80], xmm8
        .seh_savexmm xmm8, 80
        movdqa  [rsp + 96], xmm9
        .seh_savexmm xmm9, 96
        movdqa  [rsp + 112], xmm10
        .seh_savexmm xmm10, 112
        movdqa  [rsp + 128], xmm11
        .seh_savexmm xmm11, 128
        movdqa  [rsp + 144], xmm12
        .seh_savexmm xmm12, 144
        movdqa  [rsp + 160], xmm13
        .seh_savexmm xmm13, 160
        movdqa  [rsp + 176], xmm14
        .seh_savexmm xmm14, 176
        movdqa  [rsp + 192], xmm15
        .seh_savexmm xmm15, 192
        .seh_endprologue
        mov     [rsp + 32], r8
        mov     r11, rcx
        mov     r10, rdx

#define PATTERN(register, value) \
        mov     rax, value; movq register, rax; punpcklqdq register, register
        PATTERN(xmm6, 0x0606060606060606)
        PATTERN(xmm7, 0x0707070707070707)
        PATTERN(xmm8, 0x0808080808080808)
        PATTERN(xmm9, 0x0909090909090909)
        PATTERN(xmm10, 0x0A0A0A0A0A0A0A0A)
        PATTERN(xmm11, 0x0B0B0B0B0B0B0B0B)
        PATTERN(xmm12, 0x0C0C0C0C0C0C0C0C)
        PATTERN(xmm13, 0x0D0D0D0D0D0D0D0D)
        PATTERN(xmm14, 0x0E0E0E0E0E0E0E0E)
        PATTERN(xmm15, 0x0F0F0F0F0F0F0F0F)
        mov     rbx, 0x1111111111111111
        mov     rbp, 0x2222222222222222
        mov     rdi, 0x3333333333333333
        mov     rsi, 0x4444444444444444
        mov     r12, 0x5555555555555555
        mov     r13, 0x6666666666666666
        mov     r14, 0x7777777777777777
        mov     r15, 0x8888888888888888
        mov     rcx, [r10 + 0]
        mov     rdx, [r10 + 8]
        mov     r8, [r10 + 16]
        mov     r9, [r10 + 24]
        mov     [rip + saved_stack_pointer], rsp
        call    r11

        xor     ecx, ecx
        cmp     rsp, [rip + saved_stack_pointer]
        je      1f
        or      ecx, 0x80000000
        mov     rsp, [rip + saved_stack_pointer]
1:
#define CHECK(register, value, bit) \
        mov     rdx, value; cmp register, rdx; je 2f; or ecx, bit; 2:
        CHECK(rbx, 0x1111111111111111, 0x1)
        CHECK(rbp, 0x2222222222222222, 0x2)
        CHECK(rdi, 0x3333333333333333, 0x4)
        CHECK(rsi, 0x4444444444444444, 0x8)
        CHECK(r12, 0x5555555555555555, 0x10)
        CHECK(r13, 0x6666666666666666, 0x20)
        CHECK(r14, 0x7777777777777777, 0x40)
        CHECK(r15, 0x8888888888888888, 0x80)
#define CHECK_XMM(register, value, bit) \
        mov     rdx, value; movq r8, register; cmp r8, rdx; jne 3f; \
        pshufd  xmm0, register, 0x4E; movq r8, xmm0; cmp r8, rdx; je 4f; \
        3: or ecx, bit; 4:
        CHECK_XMM(xmm6, 0x0606060606060606, 0x100)
        CHECK_XMM(xmm7, 0x0707070707070707, 0x200)
        CHECK_XMM(xmm8, 0x0808080808080808, 0x400)
        CHECK_XMM(xmm9, 0x0909090909090909, 0x800)
        CHECK_XMM(xmm10, 0x0A0A0A0A0A0A0A0A, 0x1000)
        CHECK_XMM(xmm11, 0x0B0B0B0B0B0B0B0B, 0x2000)
        CHECK_XMM(xmm12, 0x0C0C0C0C0C0C0C0C, 0x4000)
        CHECK_XMM(xmm13, 0x0D0D0D0D0D0D0D0D, 0x8000)
        CHECK_XMM(xmm14, 0x0E0E0E0E0E0E0E0E, 0x10000)
        CHECK_XMM(xmm15, 0x0F0F0F0F0F0F0F0F, 0x20000)
        mov     r8, [rsp + 32]
        mov     dword ptr [r8], ecx

        movdqa  xmm6, [rsp + 48]
        movdqa  xmm7, [rsp + 64]
        movdqa  xmm8, [rsp + 80]
        movdqa  xmm9, [rsp + 96]
        movdqa  xmm10, [rsp + 112]
        movdqa  xmm11, [rsp + 128]
        movdqa  xmm12, [rsp + 144]
        movdqa  xmm13, [rsp + 160]
        movdqa  xmm14, [rsp + 176]
        movdqa  xmm15, [rsp + 192]
        add     rsp, 232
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
