// PINCLOCK.COM: sets the DOS date to Wednesday 3 July 1991 and the clock to 14:05:00, so that
// a scripted session shows the same banner on every run (the screenshots of the manual).
// DOSBox keeps the date DOS is given, but ignores DOS's own set-time call; the clock it
// reads is the BIOS tick count, so the time goes there.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    movb    $0x2b, %ah              // set the date: CX year, DH month, DL day
    movw    $1991, %cx
    movw    $0x0703, %dx
    int     $0x21
    movb    $0x01, %ah              // set the tick count CX:DX, 1573040 a day
    movw    $(923069 >> 16), %cx    // 14:05:00 = 50700 s = 923069 ticks
    movw    $(923069 & 0xffff), %dx
    int     $0x1a
    movw    $0x4c00, %ax
    int     $0x21
