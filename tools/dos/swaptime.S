// SWAPTIME.COM: stays resident and notes, for the benchmark of the swap's phases, when DOS
// is asked to read or write 1 KB or more with a handle (21h, AH=3Fh and 40h: the swap file's
// transfers), to run a program (4Bh) or to end one (4Ch): the function, CX, and counter 0
// of the timer at the call and at its return (4Bh and 4Ch do not return to us).  The timer
// is the emulated machine's own clock, so the times are those of the machine, not of the
// host running it.  SWAPTIME.COM /R prints what the resident copy noted, one call a line in
// hexadecimal: function, CX, count at the call, count at the return.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    jmp     install

    .set CAPACITY, 2000

// AX = counter 0 as the timer latched it (counting down).
stamp:
    pushfw
    cli
    movb    $0, %al
    outb    %al, $0x43
    inb     $0x40, %al
    movb    %al, %ah
    inb     $0x40, %al
    xchgb   %al, %ah
    popfw
    ret

hook21:
    cmpb    $0x4b, %ah
    je      note
    cmpb    $0x4c, %ah
    je      note
    cmpb    $0x3f, %ah
    je      1f
    cmpb    $0x40, %ah
    jne     pass
1:  cmpw    $1024, %cx
    jb      pass
note:
    pushw   %di
    pushw   %ax
    movw    %cs:count, %di
    cmpw    $CAPACITY, %di
    jae     2f
    incw    %cs:count
    shlw    $3, %di
    movb    %ah, %cs:entries(%di)
    movw    %cx, %cs:entries + 2(%di)
    call    stamp
    movw    %ax, %cs:entries + 4(%di)
    popw    %ax
    cmpb    $0x4b, %ah
    jae     3f
    pushfw
    lcallw  *%cs:old21
    // DOSBox ends the machine's time slice a few instructions after a long transfer: the
    // return is noted once that has happened.
    .fill   10, 1, 0x90
    pushfw
    pushw   %ax
    call    stamp
    movw    %ax, %cs:entries + 6(%di)
    popw    %ax
    popfw
    popw    %di
    lretw   $2                  // the flags DOS returned
2:  popw    %ax
3:  popw    %di
pass:
    ljmpw   *%cs:old21

old21:  .word 0, 0
count:  .word 0
entries: .skip 8 * CAPACITY
resident_end:

install:
    cld
    callw   tail_has_option
    je      report
    movb    $0x21, %al
    movw    $hook21, %dx
    movw    $old21, %di
    jmp     hook_and_stay

// The resident copy is the one interrupt 21h reaches first.
report:
    movw    $0x3521, %ax
    int     $0x21
    cmpw    $hook21, %bx
    jne     9f
    pushw   %es
    popw    %ds
    movw    count, %cx
    movw    $entries, %si
    jcxz    8f
1:  pushw   %cx
    lodsw
    call    hex2
    lodsw
    call    hex4
    lodsw
    call    hex4
    lodsw
    call    hex4
    movb    $13, %dl
    call    putc
    movb    $10, %dl
    call    putc
    popw    %cx
    loop    1b
8:  movw    $0x4c00, %ax
    int     $0x21
9:  movw    $0x4c01, %ax
    int     $0x21

hex4:
    pushw   %ax
    movb    %ah, %al
    call    hex_byte
    popw    %ax
hex2:
    call    hex_byte
    movb    $' ', %dl
    jmp     putc
hex_byte:
    pushw   %ax
    shrb    $4, %al
    call    hex_digit
    popw    %ax
hex_digit:
    andb    $15, %al
    addb    $'0', %al
    cmpb    $'9', %al
    jbe     1f
    addb    $'A' - '0' - 10, %al
1:  movb    %al, %dl
putc:
    pushw   %ax
    movb    $0x02, %ah
    int     $0x21
    popw    %ax
    ret

#include "stay.inc"

    .section .note.GNU-stack,"",@progbits
