// LAUNCH.COM: loads C:\KOV.COM (EXEC 4B01h: load, do not run), overwrites the environment
// block DOS made for it with COMSPEC and then an entry of X that runs to the block's last
// byte, without the final zero (as a program that damaged it would leave it), and starts
// it.  A program must not read past the block it was given.  Ends with KOV's status.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movl    $stack_top, %esp
    movb    $0x4a, %ah              // our block down to what we use
    movw    $image_end + 15, %bx
    shrw    $4, %bx
    int     $0x21
    movw    %cs, exec_block + 4
    movw    %cs, exec_block + 8
    movw    %cs, exec_block + 12
    movw    %sp, saved_sp
    movw    $0x4b01, %ax
    movw    $program, %dx
    movw    $exec_block, %bx
    int     $0x21
    // Back here twice: once loaded, with the child as the current process, and once the
    // child has ended.
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    %ax, %ss
    movw    saved_sp, %sp
    jc      fail
    cmpb    $0, started
    jne     ended
    movb    $1, started

    movb    $0x62, %ah
    int     $0x21                   // BX = the child's PSP
    movw    %bx, %ds
    movw    0x2c, %es
    movw    %es, %ax
    decw    %ax
    movw    %ax, %ds
    movw    3, %cx                  // the block's paragraphs, from its arena header
    shlw    $4, %cx
    movw    %cs, %ax
    movw    %ax, %ds
    xorw    %di, %di
    movw    $comspec, %si
    movw    $comspec_end - comspec, %dx
    subw    %dx, %cx
    xchgw   %dx, %cx
    rep movsb
    movw    %dx, %cx
    movb    $'X', %al
    rep stosb
    // Into the child as DOS would: DS = ES = its PSP, its stack, its entry.
    movw    %bx, %ds
    movw    %bx, %es
    cli
    movw    %cs:exec_block + 16, %ss
    movw    %cs:exec_block + 14, %sp
    sti
    xorw    %ax, %ax
    ljmpw   *%cs:exec_block + 18

ended:
    movb    $0x4d, %ah
    int     $0x21
    movb    $0x4c, %ah
    int     $0x21
fail:
    movw    $0x4cfe, %ax
    int     $0x21

comspec:
    .asciz  "COMSPEC=Z:\\COMMAND.COM"
comspec_end:
program:
    .asciz  "C:\\KOV.COM"
tail:
    .byte   0, 13
started:
    .byte   0
    .balign 2
saved_sp:
    .word   0
// Environment (0: ours), tail, the two FCBs; then what 4B01h fills in: the child's SP,
// SS, IP and CS.
exec_block:
    .word   0, tail, 0, 0x5c, 0, 0x6c, 0
    .word   0, 0, 0, 0
    .balign 16
stack:
    .skip   256
stack_top:
image_end:

    .section .note.GNU-stack,"",@progbits
