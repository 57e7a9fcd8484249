// PROBE.COM: run by the shell as its command processor (COMSPEC=C:\PROBE.COM), it looks at
// the shell from inside a program and prints one line each:
//   "fault vectors given back" or "fault vectors held by the shell": whether interrupts 0
//     and 6 point into the shell's segment while a program runs;
//   "parent environment valid" or "parent environment missing": whether the shell's PSP:2Ch
//     names a block DOS allocated to the shell (its arena header says so);
//   "critical error answers XX YY": what the shell's INT 24h handler (the vector DOS saved in
//     our PSP at 12h) answers for the shell, first with Fail, Retry and Ignore allowed
//     (AH=38h), then with none of them allowed (AH=00h).
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movw    0x16, %bx               // the parent's PSP: the shell's
    movw    %bx, parent
    xorw    %ax, %ax
    movw    %ax, %es
    movw    $given_back, %dx
    cmpw    %bx, %es:2
    je      1f
    cmpw    %bx, %es:0x1a
    jne     2f
1:  movw    $held, %dx
2:  call    print

    movw    %bx, %es
    movw    %es:0x2c, %ax
    movw    $environment_missing, %dx
    testw   %ax, %ax
    jz      3f
    decw    %ax
    movw    %ax, %es
    cmpw    %bx, %es:1              // the arena header's owner
    jne     3f
    movw    $environment_valid, %dx
3:  call    print

    movb    $0x62, %ah
    int     $0x21
    movw    %bx, own
    movb    $0x50, %ah
    movw    parent, %bx
    int     $0x21
    movw    0x12, %ax
    movw    %ax, handler
    movw    0x14, %ax
    movw    %ax, handler+2
    movw    $0x3800, %ax
    pushfw
    lcallw  *handler
    movb    %al, answers
    movw    $0x0000, %ax
    pushfw
    lcallw  *handler
    movb    %al, answers+1
    movb    $0x50, %ah
    movw    own, %bx
    int     $0x21

    movw    $critical_digits, %di
    movb    answers, %al
    call    hex
    incw    %di
    movb    answers+1, %al
    call    hex
    movw    $critical, %dx
    call    print
    movw    $0x4c00, %ax
    int     $0x21

print:
    movb    $0x09, %ah
    int     $0x21
    ret

// AL as two hexadecimal digits at DI, DI moved past them.
hex:
    pushw   %ax
    shrb    $4, %al
    call    digit
    popw    %ax
    andb    $0x0f, %al
digit:
    addb    $'0', %al
    cmpb    $'9', %al
    jbe     1f
    addb    $'A' - '9' - 1, %al
1:  movb    %al, (%di)
    incw    %di
    ret

given_back:             .ascii "fault vectors given back\r\n$"
held:                   .ascii "fault vectors held by the shell\r\n$"
environment_valid:      .ascii "parent environment valid\r\n$"
environment_missing:    .ascii "parent environment missing\r\n$"
critical:               .ascii "critical error answers "
critical_digits:        .ascii "XX YY\r\n$"

    .section .bss,"aw",@nobits
parent:     .skip 2
own:        .skip 2
handler:    .skip 4
answers:    .skip 2

    .section .note.GNU-stack,"",@progbits
