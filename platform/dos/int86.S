// Software interrupts for the C++ side: dos_int86(Regs* regs, uint32_t vector), stack
// arguments (regparm 0).  The handler is reached through the vector table with a far call
// after pushing the flags, which is what INT does; SS:ESP, DS and ES are put back
// afterwards because DOS 2 EXEC returns with them destroyed and 10h/FEh returns in ES.
    .code16
    .section .text.dos_int86,"ax",@progbits
    .globl dos_int86
dos_int86:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movl    20(%esp), %ebp              // Regs*
    movl    24(%esp), %eax              // vector
    xorw    %bx, %bx
    movw    %bx, %fs
    movzbl  %al, %eax
    movl    %fs:(,%eax,4), %eax
    movl    %eax, int86_target
    movl    %ebp, int86_regs
    movl    %esp, int86_esp
    movw    24(%ebp), %es
    movl    0(%ebp), %eax
    movl    4(%ebp), %ebx
    movl    8(%ebp), %ecx
    movl    12(%ebp), %edx
    movl    16(%ebp), %esi
    movl    20(%ebp), %edi
    pushfw
    lcallw  *%cs:int86_target
    // Moving to SS holds off interrupts for one instruction; neither move touches the flags.
    movw    %cs, %bp
    movw    %bp, %ss
    movl    %cs:int86_esp, %esp
    cld
    pushfw
    pushw   %es
    pushl   %eax
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movl    int86_regs, %ebp
    popl    0(%ebp)
    movl    %ebx, 4(%ebp)
    movl    %ecx, 8(%ebp)
    movl    %edx, 12(%ebp)
    movl    %esi, 16(%ebp)
    movl    %edi, 20(%ebp)
    popw    24(%ebp)
    popw    26(%ebp)
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

    .section .bss.dos_int86,"aw",@nobits
    .balign 4
int86_target:   .skip 4
int86_regs:     .skip 4
int86_esp:      .skip 4

    .section .note.GNU-stack,"",@progbits
