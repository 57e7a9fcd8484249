// HOG.COM [KB]: stays resident in KB kilobytes (480 when none is given) and does nothing
// else; its environment block is given back first.  It plays the resident programs that
// leave a program started after them little conventional memory, so that a test runs that
// memory out quickly.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    movw    0x2c, %es
    movb    $0x49, %ah
    int     $0x21
    // The kilobytes from the decimal digits of the tail, 480 when it has none.
    movw    $0x81, %si
    xorw    %dx, %dx
1:  lodsb
    cmpb    $' ', %al
    je      1b
2:  subb    $'0', %al
    cmpb    $9, %al
    ja      3f
    imulw   $10, %dx
    xorb    %ah, %ah
    addw    %ax, %dx
    lodsb
    jmp     2b
3:  testw   %dx, %dx
    jnz     4f
    movw    $480, %dx
4:  shlw    $6, %dx                     // paragraphs
    movw    $0x3100, %ax
    int     $0x21

    .section .note.GNU-stack,"",@progbits
