// KEYDUMP.COM FILE [/V]: stays resident and appends a screen frame (frame.inc) to FILE each
// time a program asks DOS for a key without echo (21h, AH=07h), before DOS answers, and each
// time a program outside DOS reads a key from the BIOS (16h, AH=00h or 10h), as KOV does from
// the console, before the BIOS answers.  FILE
// should be a full path: the current directory changes under it.  /V takes the frames from
// the buffer the video BIOS names (DESQview's shadow buffer, once it is there).
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    jmp     install

// ---- resident part

dos:
    pushfw
    lcallw  *%cs:old21
    ret

hook21:
    cmpb    $0x07, %ah
    je      1f
    ljmpw   *%cs:old21
1:  call    dump
    ljmpw   *%cs:old21

// DOS reads the keyboard through the BIOS too, and must not be called while it does.
hook16:
    testb   $0xef, %ah
    jnz     1f
    pushw   %ds
    pushw   %bx
    ldsw    %cs:in_dos, %bx
    cmpb    $0, (%bx)
    popw    %bx
    popw    %ds
    jne     1f
    call    dump
1:  ljmpw   *%cs:old16

// The frame appended to the file, on a stack of our own; every register is kept.
dump:
    movw    %ss, %cs:caller_ss
    movw    %sp, %cs:caller_sp
    pushw   %cs
    popw    %ss
    movw    $stack_top, %sp
    pushaw
    pushw   %ds
    pushw   %es
    pushw   %cs
    popw    %ds
    cld
    // Our own PSP while the file is open, so that the handle is not taken from the caller's.
    movb    $0x62, %ah
    call    dos
    movw    %bx, caller_psp
    movb    $0x50, %ah
    movw    %cs, %bx
    call    dos
    movw    $0x3d01, %ax
    movw    $file, %dx
    call    dos
    jc      2f
    movw    %ax, %bx
    movw    $0x4202, %ax
    xorw    %cx, %cx
    xorw    %dx, %dx
    call    dos
    call    write_frame
    movb    $0x3e, %ah
    call    dos
2:  movb    $0x50, %ah
    movw    caller_psp, %bx
    call    dos
    popw    %es
    popw    %ds
    popaw
    movw    %cs:caller_ss, %ss
    movw    %cs:caller_sp, %sp
    ret

#include "frame.inc"

old21:      .long 0
old16:      .long 0
in_dos:     .long 0         // DOS's InDOS flag (21h, AH=34h)
caller_ss:  .word 0
caller_sp:  .word 0
caller_psp: .word 0
file:       .skip 80
            .balign 2
stack:      .skip 256
stack_top:
resident_end:

// ---- installation

install:
    cld
    movw    $file, %di
    call    parse_word
    cmpb    $0, file
    je      fail
    movw    $option, %di
    call    parse_from
    cmpw    $0x562f, option         // "/V"
    jne     1f
    movb    $1, frame_shadow
1:  movb    $0x3c, %ah
    xorw    %cx, %cx
    movw    $file, %dx
    int     $0x21
    jc      fail
    movw    %ax, %bx
    movb    $0x3e, %ah
    int     $0x21
    movw    $0x3521, %ax
    int     $0x21
    movw    %bx, old21
    movw    %es, old21+2
    pushw   %cs
    popw    %es
    movw    $0x2521, %ax
    movw    $hook21, %dx
    int     $0x21
    movb    $0x34, %ah
    int     $0x21
    movw    %bx, in_dos
    movw    %es, in_dos+2
    movw    $0x3516, %ax
    int     $0x21
    movw    %bx, old16
    movw    %es, old16+2
    pushw   %cs
    popw    %es
    movw    $0x2516, %ax
    movw    $hook16, %dx
    int     $0x21
    movw    0x2c, %es
    movb    $0x49, %ah
    int     $0x21
    movw    $resident_end+15, %dx
    shrw    $4, %dx
    movw    $0x3100, %ax
    int     $0x21
fail:
    movw    $0x4c01, %ax
    int     $0x21

option:     .skip 80

    .section .note.GNU-stack,"",@progbits
