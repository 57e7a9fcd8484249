// DUMP.COM FILE: writes one screen frame (frame.inc) to FILE.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movw    $name, %di
    call    parse_word
    cmpb    $0, name
    je      fail
    movb    $0x3c, %ah
    xorw    %cx, %cx
    movw    $name, %dx
    call    dos
    jc      fail
    movw    %ax, %bx
    call    write_frame
    movb    $0x3e, %ah
    call    dos
    movw    $0x4c00, %ax
    call    dos
fail:
    movw    $0x4c01, %ax
    call    dos

dos:
    int     $0x21
    ret

#include "frame.inc"

    .section .bss,"aw",@nobits
name:   .skip 80

    .section .note.GNU-stack,"",@progbits
