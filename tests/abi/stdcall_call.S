// uint32_t CallCheckingStack(const void* function, const uint32_t* arguments,
//                            uint32_t count, int32_t* stack_change)
// Pushes the arguments last to first, calls the function and reports how
// far the stack pointer moved across the call: 0 when the callee removed
// exactly its own arguments, as stdcall demands.
        .intel_syntax noprefix
        .text
        .globl  _CallCheckingStack
_CallCheckingStack:
        push    ebp
        mov     ebp, esp
        push    ebx
        push    esi
        push    edi
        mov     esi, dword ptr [ebp + 12]
        mov     ecx, dword ptr [ebp + 16]
        lea     edi, [esi + ecx * 4]
        mov     ebx, esp
1:
        test    ecx, ecx
        jz      2f
        sub     edi, 4
        push    dword ptr [edi]
        dec     ecx
        jmp     1b
2:
        mov     esi, esp
        call    dword ptr [ebp + 8]
        mov     ecx, esp
        sub     ecx, esi
        mov     edx, dword ptr [ebp + 16]
        shl     edx, 2
        sub     ecx, edx
        mov     edx, dword ptr [ebp + 20]
        mov     dword ptr [edx], ecx
        mov     esp, ebx
        pop     edi
        pop     esi
        pop     ebx
        pop     ebp
        ret
