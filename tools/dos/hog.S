// HOG.COM: stays resident in 480 KB and does nothing else; its environment block is given
// back first.  It plays the resident programs that leave a program started after them
// little conventional memory, so that a test runs that memory out quickly.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    movw    0x2c, %es
    movb    $0x49, %ah
    int     $0x21
    movw    $0x3100, %ax
    movw    $480 * 1024 / 16, %dx
    int     $0x21

    .section .note.GNU-stack,"",@progbits
