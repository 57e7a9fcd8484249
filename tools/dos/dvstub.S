// DVSTUB.COM: a resident stand-in for DESQview, for tests.
//   DVSTUB          installs: answers the installation check (21h AX=2B01h CX=4445h
//                   DX=5351h: AL=0, BX=0209h), gives its own 4000-byte shadow buffer to
//                   10h AH=FEh (ES = its segment, DI=0) and counts the 15h API calls.
//                   Every other keyboard-status call (21h AH=0Bh) says "no key yet", as a
//                   user typing slower than the poll would, so a redirected key file
//                   still shows what a program does while it waits.
//   DVSTUB /D FILE  writes the resident copy's shadow buffer to FILE as a screen frame whose
//                   mode and cursor bytes are 0, followed by three 16-bit counts: 15h with
//                   AX=1000h, AX=101Ah and AX=1025h.
// The resident copy is found through 2Fh AX=C700h CX=4B56h, which returns AL=FFh and the
// shadow buffer (with the counts behind it) in ES:BX.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    jmp     start

// ---- resident part

hook21:
    cmpb    $0x0b, %ah
    jne     2f
    xorb    $1, %cs:slow_toggle
    jz      1f
    xorb    %al, %al
    iret
2:  cmpw    $0x2b01, %ax
    jne     1f
    cmpw    $0x4445, %cx
    jne     1f
    cmpw    $0x5351, %dx
    jne     1f
    xorb    %al, %al
    movw    $0x0209, %bx
    iret
1:  ljmpw   *%cs:old21

hook10:
    cmpb    $0xfe, %ah
    jne     1f
    movw    %cs:shadow_segment, %es
    xorw    %di, %di
    iret
1:  ljmpw   *%cs:old10

hook15:
    cmpw    $0x1000, %ax
    jne     1f
    incw    %cs:count_pause
    iret
1:  cmpw    $0x101a, %ax
    jne     2f
    incw    %cs:count_begin
    iret
2:  cmpw    $0x1025, %ax
    jne     3f
    incw    %cs:count_end
    iret
3:  ljmpw   *%cs:old15

hook2f:
    cmpw    $0xc700, %ax
    jne     1f
    cmpw    $0x4b56, %cx
    jne     1f
    movb    $0xff, %al
    pushw   %cs
    popw    %es
    movw    $shadow, %bx
    iret
1:  ljmpw   *%cs:old2f

slow_toggle:    .byte 0
old21:          .long 0
old10:          .long 0
old15:          .long 0
old2f:          .long 0
shadow_segment: .word 0
                .balign 16
shadow:         .skip 4000
count_pause:    .word 0
count_begin:    .word 0
count_end:      .word 0
resident_end:

// ---- start

start:
    cld
    movw    $word, %di
    call    parse_word
    cmpw    $('/' | 'D' << 8), word
    je      dump
    cmpw    $('/' | 'd' << 8), word
    je      dump
    movw    $0xc700, %ax
    movw    $0x4b56, %cx
    int     $0x2f
    cmpb    $0xff, %al
    je      fail
    movw    $shadow, %di
    movw    $2000, %cx
    movw    $0x0720, %ax
    rep stosw
    movw    $shadow, %ax
    shrw    $4, %ax
    movw    %cs, %dx
    addw    %dx, %ax
    movw    %ax, shadow_segment
    movb    $0x21, %al
    movw    $old21, %si
    movw    $hook21, %dx
    call    hook
    movb    $0x10, %al
    movw    $old10, %si
    movw    $hook10, %dx
    call    hook
    movb    $0x15, %al
    movw    $old15, %si
    movw    $hook15, %dx
    call    hook
    movb    $0x2f, %al
    movw    $old2f, %si
    movw    $hook2f, %dx
    call    hook
    movw    0x2c, %es
    movb    $0x49, %ah
    int     $0x21
    movw    $resident_end+15, %dx
    shrw    $4, %dx
    movw    $0x3100, %ax
    int     $0x21

// AL = vector, SI = where the old one goes, DX = the new handler.
hook:
    pushw   %ax
    movb    $0x35, %ah
    int     $0x21
    movw    %bx, (%si)
    movw    %es, 2(%si)
    pushw   %cs
    popw    %es
    popw    %ax
    movb    $0x25, %ah
    int     $0x21
    ret

dump:
    movw    $word, %di              // SI is still behind "/D"
    call    parse_from
    cmpb    $0, word
    je      fail
    movw    $0xc700, %ax
    movw    $0x4b56, %cx
    int     $0x2f
    cmpb    $0xff, %al
    jne     fail
    movw    %es, resident_segment
    movw    %bx, resident_offset
    pushw   %cs
    popw    %es
    movb    $0x3c, %ah
    xorw    %cx, %cx
    movw    $word, %dx
    int     $0x21
    jc      fail
    movw    %ax, %bx
    pushw   %ds
    movw    resident_offset, %dx
    movw    resident_segment, %ds
    movw    $4000, %cx
    movb    $0x40, %ah
    int     $0x21
    popw    %ds
    movw    $zeros, %dx
    movw    $5, %cx
    movb    $0x40, %ah
    int     $0x21
    pushw   %ds
    movw    resident_offset, %dx
    addw    $4000, %dx
    movw    resident_segment, %ds
    movw    $6, %cx
    movb    $0x40, %ah
    int     $0x21
    popw    %ds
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

zeros:              .byte 0, 0, 0, 0, 0
resident_segment:   .word 0
resident_offset:    .word 0
word:               .skip 80

    .section .note.GNU-stack,"",@progbits
