// HOOK6.COM: plays a resident program that hooks interrupt 6 (invalid opcode) while a
// program runs and stays, as debuggers and emulators of newer instructions do.  Its handler
// passes every call on to the vector it found.
//   HOOK6.COM     hooks interrupt 6 and stays resident (its PSP and the handler);
//   HOOK6.COM /C  prints "int 6 hooked" (status 0) when interrupt 6 still reaches a
//                 resident HOOK6, else "int 6 not hooked" (status 1).
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movw    $0x81, %di              // an option anywhere in the tail: a check
    movb    0x80, %cl
    xorb    %ch, %ch
    jcxz    1f
    movb    $'/', %al
    repne scasb
    je      check
1:
    movw    $0x3506, %ax
    int     $0x21
    movw    %bx, old_vector
    movw    %es, old_vector + 2
    movw    $0x2506, %ax
    movw    $handler, %dx
    int     $0x21
    movw    0x2c, %es               // the environment is not needed
    movb    $0x49, %ah
    int     $0x21
    movw    $0x3100, %ax
    movw    $resident_end + 15, %dx
    shrw    $4, %dx
    int     $0x21

check:
    movw    $0x3506, %ax
    int     $0x21
    movw    $signature, %si
    leaw    signature - handler(%bx), %di
    movw    $signature_end - signature, %cx
    repe cmpsb
    movw    $hooked, %dx
    movb    $0, %bl
    je      1f
    movw    $not_hooked, %dx
    movb    $1, %bl
1:  movb    $0x09, %ah
    int     $0x21
    movb    %bl, %al
    movb    $0x4c, %ah
    int     $0x21

handler:
    ljmpw   *%cs:old_vector
signature:
    .ascii  "HOOK6 resident"
signature_end:
old_vector:
    .word   0, 0
resident_end:

hooked:     .ascii "int 6 hooked\r\n$"
not_hooked: .ascii "int 6 not hooked\r\n$"

    .section .note.GNU-stack,"",@progbits
