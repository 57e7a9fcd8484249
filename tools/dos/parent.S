// PARENT.COM FILE: writes the first 2 KB of the segment of the program that started the
// command processor that started it (its PSP and what follows it: in KOV, which starts
// every program through the command processor, the resident stub) to FILE, so that a test
// can read what KOV left in memory while a program runs.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movw    $name, %di
    call    parse_word
    movb    $0x3c, %ah
    xorw    %cx, %cx
    movw    $name, %dx
    int     $0x21
    jc      fail
    movw    %ax, %bx
    pushw   %ds
    movw    0x16, %ax               // the command processor's PSP
    movw    %ax, %ds
    movw    0x16, %ax               // and its parent's
    movw    %ax, %ds
    xorw    %dx, %dx
    movw    $2048, %cx
    movb    $0x40, %ah
    int     $0x21
    popw    %ds
    jc      fail
    movb    $0x3e, %ah
    int     $0x21
    movw    $0x4c00, %ax
    int     $0x21
fail:
    movw    $0x4c01, %ax
    int     $0x21

dos:
    int     $0x21
    ret

#include "frame.inc"

    .section .bss,"aw",@nobits
name:   .skip 80

    .section .note.GNU-stack,"",@progbits
