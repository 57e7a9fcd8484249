// MEMWALK.COM: what memory looks like to a program, for the swap scenarios and benchmark.
//
//   MEMWALK            writes the size of its own block (the largest a program gets), the
//                      memory chain's length, free XMS memory and handles, free EMS pages
//                      and EMS handles in use
//   MEMWALK /S FILE    saves that state, with every block of the chain and the interrupt
//                      vectors 0, 6, 23h and 24h, to FILE
//   MEMWALK /C FILE    compares it with FILE: "memory as before" or "memory changed",
//                      and status 1 when it changed
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    call    take_state
    movw    $word, %di
    call    parse_word
    cmpw    $0x532f, word               // "/S"
    je      save
    cmpw    $0x732f, word
    je      save
    cmpw    $0x432f, word               // "/C"
    je      compare
    cmpw    $0x632f, word
    je      compare

    movw    $own_text, %dx
    movzwl  own_paragraphs, %eax
    shll    $4, %eax
    call    print_figure
    movw    $chain_text, %dx
    movzwl  state, %eax
    call    print_figure
    movw    $xms_text, %dx
    movzwl  xms_free, %eax
    call    print_figure
    movw    $xms_handles_text, %dx
    movzwl  xms_handles, %eax
    call    print_figure
    movw    $ems_text, %dx
    movzwl  ems_free, %eax
    call    print_figure
    movw    $ems_handles_text, %dx
    movzwl  ems_handles, %eax
    call    print_figure
    movw    $0x4c00, %ax
    int     $0x21

save:
    call    file_name
    movb    $0x3c, %ah
    xorw    %cx, %cx
    int     $0x21
    jc      fail
    movw    %ax, %bx
    movb    $0x40, %ah
    call    state_size
    movw    $state, %dx
    int     $0x21
    movb    $0x3e, %ah
    int     $0x21
    movw    $0x4c00, %ax
    int     $0x21

compare:
    call    file_name
    movw    $0x3d00, %ax
    int     $0x21
    jc      fail
    movw    %ax, %bx
    movb    $0x3f, %ah
    movw    $state_end - saved, %cx
    movw    $saved, %dx
    int     $0x21
    movb    $0x3e, %ah
    int     $0x21
    call    state_size
    movw    $state, %si
    movw    $saved, %di
    repe cmpsb
    jne     changed
    movw    $same_text, %dx
    call    print
    movw    $0x4c00, %ax
    int     $0x21
changed:
    movw    $changed_text, %dx
    call    print
    movw    $0x4c01, %ax
    int     $0x21

fail:
    movw    $0x4c02, %ax
    int     $0x21

file_name:
    movw    $word, %di
    call    parse_from
    movw    $word, %dx
    ret

// CX = the bytes of the state as taken.
state_size:
    movw    state, %cx
    imulw   $6, %cx
    addw    $2 + 8 + 16, %cx
    ret

// The state: the chain's length, each block (segment, owner, paragraphs), then XMS free
// KB and free handles, EMS free pages and handles in use, then four interrupt vectors.
take_state:
    movw    %cs, %ax
    decw    %ax
    movw    %ax, %es
    movw    %es:3, %ax
    movw    %ax, own_paragraphs
    movb    $0x52, %ah
    int     $0x21
    movw    %es:-2(%bx), %ax
    movw    $state + 2, %di
    xorw    %cx, %cx
1:  movw    %ax, %es
    movb    %es:0, %dl
    cmpb    $'M', %dl
    je      2f
    cmpb    $'Z', %dl
    jne     3f
2:  movw    %ax, (%di)
    movw    %es:1, %bx
    movw    %bx, 2(%di)
    movw    %es:3, %bx
    movw    %bx, 4(%di)
    addw    $6, %di
    incw    %cx
    cmpb    $'Z', %dl
    je      3f
    cmpw    $max_blocks, %cx
    jae     3f
    addw    %bx, %ax
    incw    %ax
    jmp     1b
3:  movw    %cx, state
    movw    %cs, %ax
    movw    %ax, %es
    pushw   %di

    xorw    %ax, %ax
    movw    %ax, xms_free
    movw    %ax, xms_handles
    movw    %ax, ems_free
    movw    %ax, ems_handles
    movw    $0x4300, %ax
    int     $0x2f
    cmpb    $0x80, %al
    jne     5f
    movw    $0x4310, %ax
    int     $0x2f
    movw    %bx, xms_entry
    movw    %es, xms_entry + 2
    movw    %cs, %ax
    movw    %ax, %es
    movb    $0x08, %ah
    lcallw  *xms_entry
    movw    %dx, xms_free
    // The free handles come with a handle's information: one of our own, for a moment.
    movb    $0x09, %ah
    movw    $1, %dx
    lcallw  *xms_entry
    cmpw    $1, %ax
    jne     5f
    pushw   %dx
    movb    $0x0e, %ah
    lcallw  *xms_entry
    xorb    %bh, %bh
    movw    %bx, xms_handles
    popw    %dx
    movb    $0x0a, %ah
    lcallw  *xms_entry

5:  xorw    %ax, %ax
    movw    %ax, %es
    movw    %es:0x67 * 4 + 2, %es
    movw    $0x0a, %di
    movw    $emm_name, %si
    movw    $8, %cx
    repe cmpsb
    movw    %cs, %ax
    movw    %ax, %es
    jne     6f
    movb    $0x42, %ah
    int     $0x67
    movw    %bx, ems_free
    movb    $0x4b, %ah
    int     $0x67
    movw    %bx, ems_handles
6:  popw    %di
    movw    $xms_free, %si
    movw    $8, %cx
    rep movsb
    pushw   %ds
    xorw    %ax, %ax
    movw    %ax, %ds
    movw    $0x00 * 4, %si
    movsl
    movw    $0x06 * 4, %si
    movsl
    movw    $0x23 * 4, %si
    movsl
    movsl
    popw    %ds
    ret

// The label at DX, the number in EAX, a line end.
print_figure:
    pushl   %eax
    call    print
    popl    %eax
    movw    $digits_end, %di
    movl    $10, %ecx
1:  xorl    %edx, %edx
    divl    %ecx
    addb    $'0', %dl
    decw    %di
    movb    %dl, (%di)
    testl   %eax, %eax
    jnz     1b
    movw    %di, %dx
    call    print
    movw    $line_end, %dx
    jmp     print

// The zero-ended text at DX to standard output.
print:
    movw    %dx, %di
    xorb    %al, %al
    movw    $0xffff, %cx
    repne scasb
    notw    %cx
    decw    %cx
    movw    $1, %bx
    movb    $0x40, %ah
    int     $0x21
    ret

dos:
    int     $0x21
    ret

#include "frame.inc"

    .set max_blocks, 100

    .section .data,"aw",@progbits
emm_name:           .ascii "EMMXXXX0"
own_text:           .asciz "own block: "
chain_text:         .asciz "chain blocks: "
xms_text:           .asciz "XMS free KB: "
xms_handles_text:   .asciz "XMS free handles: "
ems_text:           .asciz "EMS free pages: "
ems_handles_text:   .asciz "EMS handles: "
same_text:          .asciz "memory as before\r\n"
changed_text:       .asciz "memory changed\r\n"
line_end:           .asciz "\r\n"
digits:             .skip 12
digits_end:         .byte 0

    .section .bss,"aw",@nobits
    .balign 4
xms_entry:          .skip 4
own_paragraphs:     .skip 2
xms_free:           .skip 2
xms_handles:        .skip 2
ems_free:           .skip 2
ems_handles:        .skip 2
word:               .skip 80
state:              .skip 2 + 6 * max_blocks + 8 + 16
saved:              .skip 2 + 6 * max_blocks + 8 + 16
state_end:

    .section .note.GNU-stack,"",@progbits
