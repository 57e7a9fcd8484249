// SPOIL.COM DIR\ [/E]: changes two bytes, 256 bytes into the first file found in DIR (the
// path given ends with a backslash), or with /E 256 bytes before its end, as a fault or
// another program might damage a file.  Status 1 when there is no file there.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movw    $path, %di
    call    parse_word
    movw    %di, name_at
    pushw   %di
    movw    $option, %di
    call    parse_from
    popw    %di
    movl    $0x2a2e2a, (%di)           // "*.*", then its zero
    movb    $0x4e, %ah
    movw    $0x27, %cx
    movw    $path, %dx
    call    dos
    jc      fail
    // The DTA is PSP:80h; the found name is at 9Eh.
    movw    $0x9e, %si
    movw    name_at, %di
1:  lodsb
    stosb
    testb   %al, %al
    jnz     1b
    movw    $0x3d02, %ax
    movw    $path, %dx
    call    dos
    jc      fail
    movw    %ax, %bx
    movw    $0x4200, %ax
    xorw    %cx, %cx
    movw    $256, %dx
    cmpw    $0x452f, option             // "/E": from the end
    jne     1f
    movw    $0x4202, %ax
    decw    %cx
    negw    %dx
1:  call    dos
    movb    $0x40, %ah
    movw    $2, %cx
    movw    $junk, %dx
    call    dos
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

    .section .data,"aw",@progbits
junk:   .byte 0xa5, 0x5a

    .section .bss,"aw",@nobits
name_at: .skip 2
path:   .skip 96
option: .skip 80

    .section .note.GNU-stack,"",@progbits
