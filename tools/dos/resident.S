// RESIDENT.COM: stays resident in 1 KB (its PSP and 768 bytes more) and does nothing else;
// its environment block is given back first.  It plays a resident program that takes
// the memory right above whoever started it.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    movw    0x2c, %es
    movb    $0x49, %ah
    int     $0x21
    movw    $0x3100, %ax
    movw    $1024 / 16, %dx
    int     $0x21

    .section .note.GNU-stack,"",@progbits
