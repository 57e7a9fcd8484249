// HOOK6.COM: plays a resident program that hooks an interrupt while a program runs and
// stays, as debuggers and emulators of newer instructions do with interrupt 6 (invalid
// opcode), keyboard enhancers with 15h.  Its handler passes every call on to the vector it
// found.  The interrupt is 6 unless the tail names another in hexadecimal.
//   HOOK6.COM [V]     hooks interrupt V (6) and stays resident (its PSP and the handler);
//   HOOK6.COM /C [V]  prints "int V hooked" (status 0) when interrupt V still reaches a
//                     resident HOOK6, else "int V not hooked" (status 1).
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    // The tail: "/" and the letter after it ask for the check; hexadecimal digits elsewhere
    // name the vector.
    movw    $0x81, %si
    movb    0x80, %cl
    xorb    %ch, %ch
    xorw    %dx, %dx                // DL = the vector, DH = 1 for the check
    xorw    %bx, %bx                // BL = digits seen
1:  jcxz    4f
    lodsb
    decw    %cx
    cmpb    $'/', %al
    jne     2f
    movb    $1, %dh
    jcxz    4f
    incw    %si
    decw    %cx
    jmp     1b
2:  orb     $0x20, %al              // lower case
    subb    $'0', %al
    cmpb    $9, %al
    jbe     3f
    subb    $'a' - '0' - 10, %al
    cmpb    $10, %al
    jb      1b
    cmpb    $15, %al
    ja      1b
3:  shlb    $4, %dl
    orb     %al, %dl
    incb    %bl
    jmp     1b
4:  testb   %bl, %bl
    jnz     5f
    movb    $6, %dl
5:  movb    %dl, vector
    testb   %dh, %dh
    jnz     check

    movb    vector, %al
    movw    $handler, %dx
    movw    $old_vector, %di
    jmp     hook_and_stay

check:
    movb    $0x35, %ah
    movb    vector, %al
    int     $0x21
    movw    $signature, %si
    leaw    signature - handler(%bx), %di
    movw    $signature_end - signature, %cx
    repe cmpsb
    pushfw
    movw    $int_text, %dx
    call    say
    movb    vector, %al
    shrb    $4, %al
    jz      1f
    call    say_digit
1:  movb    vector, %al
    andb    $15, %al
    call    say_digit
    popfw
    movw    $hooked, %dx
    movb    $0, %bl
    je      1f
    movw    $not_hooked, %dx
    movb    $1, %bl
1:  call    say
    movb    %bl, %al
    movb    $0x4c, %ah
    int     $0x21

say_digit:
    addb    $'0', %al
    cmpb    $'9', %al
    jbe     1f
    addb    $'A' - '0' - 10, %al
1:  movb    %al, %dl
    movb    $0x02, %ah
    int     $0x21
    ret

say:
    movb    $0x09, %ah
    int     $0x21
    ret

handler:
    ljmpw   *%cs:old_vector
signature:
    .ascii  "HOOK6 resident"
signature_end:
old_vector:
    .word   0, 0
resident_end:

vector:     .byte 6
int_text:   .ascii "int $"
hooked:     .ascii " hooked\r\n$"
not_hooked: .ascii " not hooked\r\n$"

#include "stay.inc"

    .section .note.GNU-stack,"",@progbits
