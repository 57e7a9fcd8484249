// SPOIL.COM DIR\ [/E]: changes two bytes, 256 bytes into the first file found in DIR (the
// path given ends with a backslash), or with /E the two at 16 bytes before its end, as a
// fault or another program might damage a file.  Status 1 when there is no file there.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movw    $path, %di
    call    parse_word
    movw    %di, name_at
    // An option after the path: from the end.
    movb    0x80, %cl
    xorb    %ch, %ch
    addw    $0x81, %cx
    subw    %si, %cx
    jbe     1f
    movw    %si, %di
    movb    $'/', %al
    repne scasb
    jne     1f
    movb    $1, from_end
1:  movw    name_at, %di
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
    cmpb    $0, from_end
    je      1f
    movw    $0x4202, %ax
    decw    %cx
    movw    $-16, %dx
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
from_end: .byte 0

    .section .bss,"aw",@nobits
name_at: .skip 2
path:   .skip 96

    .section .note.GNU-stack,"",@progbits
