// DUMP.COM FILE [TALL]: writes one screen frame (frame.inc) to FILE.  With TALL it also
// writes the next 4000 bytes of the page on show (rows 26 to 50 of an 80-column screen) with
// the frame's tail, then the rows less one (40:84, 0 where the BIOS keeps no count), the
// columns (40:4A) and the active page (40:62).
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movw    $name, %di
    call    parse_word
    movw    %si, tail_at
    movw    $name, %di
    xorw    %dx, %dx
    call    dump_to
    jc      fail
    movw    tail_at, %si
    movw    $name, %di
    call    parse_from
    cmpb    $0, name
    je      done
    movw    $name, %di
    movw    $4000, %dx
    call    dump_to
    jc      fail
done:
    movw    $0x4c00, %ax
    call    dos
fail:
    movw    $0x4c01, %ax
    call    dos

// Creates the file named at DI and writes the frame from offset DX into it (with the
// geometry bytes when DX is not 0); carry set on failure.
dump_to:
    cmpb    $0, (%di)
    je      2f
    pushw   %dx
    movb    $0x3c, %ah
    xorw    %cx, %cx
    movw    %di, %dx
    call    dos
    popw    %dx
    jc      2f
    movw    %ax, %bx
    pushw   %dx
    call    write_frame_from
    popw    %dx
    testw   %dx, %dx
    jz      1f
    pushw   %ds
    movw    $0x40, %ax
    movw    %ax, %ds
    movb    0x84, %al
    movb    %al, %cs:geometry
    movb    0x4a, %al
    movb    %al, %cs:geometry+1
    movb    0x62, %al
    movb    %al, %cs:geometry+2
    popw    %ds
    movw    $geometry, %dx
    movw    $3, %cx
    movb    $0x40, %ah
    call    dos
1:  movb    $0x3e, %ah
    call    dos
    clc
    ret
2:  stc
    ret

dos:
    int     $0x21
    ret

#include "frame.inc"

geometry:   .byte 0, 0, 0

    .section .bss,"aw",@nobits
name:       .skip 80
tail_at:    .skip 2

    .section .note.GNU-stack,"",@progbits
