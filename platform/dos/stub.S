// The resident part of KOV.COM: the first bytes after the PSP, which stay in memory while a
// program runs.  The rest of the image (code, data, stack, the heap up to its top) goes to
// extended memory, expanded memory or a swap file first; the stub runs the program, takes
// memory again (in place, or a new block when a resident program holds the memory above)
// and reads the image back.  It runs in the PSP's segment, on a stack of its own, and is
// reached with a far jump over a far return address, because after a move the image lives
// in another segment.
//
// swap_exec: reached from dos_swap_call with a far jump, on the stub's stack already, the
// image's segment, the request's offset in it and the image's stack noted.  Returns with a
// far return into the segment the image lives in now, DS = ES = SS = that segment; the
// request then holds the results.
    .code16

// The request's offsets (REQ_*) and the fatal texts, generated from swap.h and the message
// list.
#include "stub_facts.h"

    .set MEDIUM_NONE, 0
    .set MEDIUM_XMS, 1
    .set MEDIUM_EMS, 2
    .set MEDIUM_FILE, 3

    .set SEGMENT_PARAS, 0x1000

    .section .stub.entry,"ax",@progbits
    .globl _entry
_entry:
    jmp     _start

    .section .stub.text,"ax",@progbits
    .globl swap_exec
swap_exec:
    movw    %cs, %ax
    movw    %ax, %es
    cld
    // The request comes over into the stub, which outlives the image.  The tail and the
    // FCBs are in the PSP already, the program's path is behind the environment.
    movw    %cs:request, %si
    movw    $request_copy, %di
    movw    $REQ_SIZE, %cx
    rep movsb
    movw    %ax, %ds
    cmpb    $MEDIUM_NONE, swap_medium
    je      run_in_place

    clc
    call    move_image
    jnc     1f
    movw    $1, request_copy + REQ_OUTCOME
    movw    image_segment, %es
    jmp     return_to_image

    // The image is saved but still here, unchanged: the sum of what went (dos_swap_call has
    // put in that of the code) is finished now, while the save's own wait is still on.
1:  movl    image_checksum, %eax
    movw    $__data_start, %si
    call    image_sum
    movl    %eax, image_checksum
    // The environment with the path behind it moves down to where the image began; that
    // and the stub stay.
    movw    request_copy + REQ_ENV_PARAS, %cx
    movw    request_copy + REQ_ENV, %si
    movw    image_segment, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    $__stub_end, %di
    shlw    $4, %cx
    rep movsb
    movw    %cs, %cx
    movw    %cx, %ds
    movw    request_copy + REQ_ENV_PARAS, %cx
    addw    $__stub_paragraphs, %ax
    movw    %ax, exec_block
    addw    $__stub_paragraphs, %cx
    call    resize_image_block
    call    run_program

    // Memory again: all of it ours is the stub's block now, then the largest way back.
    movw    block_segment, %es
    movw    %cs, %ax
    cmpw    %ax, block_segment
    je      1f
    movb    $0x49, %ah
    int     $0x21
1:  call    shrink_stub_block
    movw    %cs, %ax
    movw    %ax, %es
    movw    $SEGMENT_PARAS, %bx
    movb    $0x4a, %ah
    int     $0x21
    jnc     in_place
    movw    %bx, in_place_largest
    call    shrink_stub_block
    movw    $SEGMENT_PARAS, %bx
    subw    $__stub_paragraphs, %bx
    movb    $0x48, %ah
    int     $0x21
    jnc     new_block_full
    movw    %bx, new_block_largest
    movw    in_place_largest, %ax
    cmpw    request_copy + REQ_SAVE_PARAS, %ax
    jb      1f
    movw    new_block_largest, %dx
    addw    $__stub_paragraphs, %dx
    cmpw    %dx, %ax
    jb      1f
    movw    %ax, %bx
    movb    $0x4a, %ah
    int     $0x21
    jc      swap_fatal
    movw    %bx, %ax
    jmp     in_place_sized
1:  movw    new_block_largest, %bx
    movw    %bx, %ax
    addw    $__stub_paragraphs, %ax
    cmpw    request_copy + REQ_SAVE_PARAS, %ax
    jb      swap_fatal
    movb    $0x48, %ah
    int     $0x21
    jc      swap_fatal
    addw    $__stub_paragraphs, %bx
    jmp     new_block

new_block_full:
    movw    $SEGMENT_PARAS, %bx
new_block:
    subw    $__stub_paragraphs, %ax
    movw    %ax, image_segment
    movw    %bx, %ax
    jmp     read_back
in_place:
    movw    $SEGMENT_PARAS, %ax
in_place_sized:
    movw    %cs, image_segment
read_back:
    movw    %ax, request_copy + REQ_END_PARAS
    stc
    call    move_image
    jc      swap_fatal
    movw    $__stub_end, %si
    xorl    %eax, %eax
    call    image_sum
    cmpl    image_checksum, %eax
    jne     swap_fatal
    movw    image_segment, %es
    jmp     return_to_image

// No swap: the block keeps what the request says and grows back afterwards as far as DOS
// lets it.
run_in_place:
    movw    request_copy + REQ_KEEP_PARAS, %cx
    call    resize_image_block
    jnc     1f
    movw    $8, request_copy + REQ_STATUS
    movw    $1, request_copy + REQ_FAILED
    xorw    %ax, %ax            // the block is as it was
    jmp     2f
1:  call    run_program
    movw    request_copy + REQ_WANT_PARAS, %cx
    call    resize_image_block
    jnc     3f
    addw    block_base, %bx
    movw    %bx, %cx
    call    resize_image_block
    jnc     3f
    movw    request_copy + REQ_KEEP_PARAS, %cx
3:  movw    %cx, %ax
2:  movw    %ax, request_copy + REQ_END_PARAS
    movw    image_segment, %es

// ES = the image's segment: the results into its request, then back on its stack.
return_to_image:
    movw    %es, request_copy + REQ_SEGMENT
    movw    request, %di
    movw    $request_copy, %si
    movw    $REQ_SIZE, %cx
    rep movsb
    movw    %es, %ax
    movw    %ax, %ss
    movl    %cs:caller_esp, %esp
    movw    %ax, 2(%esp)      // the far return lands in the image's segment now
    movw    %ax, %ds
    lretw

// CX = paragraphs counted from the image's segment; resizes the block of the image (DOS
// 4Ah, BX = the largest possible on failure, carry set).
resize_image_block:
    movw    %cx, %bx
    subw    block_base, %bx
    movw    block_segment, %es
    movb    $0x4a, %ah
    int     $0x21
    movw    %cs, %ax
    movw    %ax, %es
    ret

shrink_stub_block:
    movw    %cs, %ax
    movw    %ax, %es
    movw    $__stub_paragraphs, %bx
    movb    $0x4a, %ah
    int     $0x21
    ret

// EXEC with the block in the stub and the path behind the environment; DS = ES = SS = the
// stub's segment afterwards.
run_program:
    movl    %esp, exec_esp
    movw    $0x4b00, %ax
    movw    request_copy + REQ_PATH, %dx
    movw    $exec_block, %bx
    movw    exec_block, %ds
    int     $0x21
    movw    %cs, %cx
    movw    %cx, %ss
    movl    %cs:exec_esp, %esp
    movw    %cx, %ds
    movw    %cx, %es
    cld
    movw    $1, %cx
    jc      1f
    movb    $0x4d, %ah
    int     $0x21
    xorw    %cx, %cx
1:  movw    %ax, request_copy + REQ_STATUS
    movw    %cx, request_copy + REQ_FAILED
    ret

// EAX plus the double words of the image from SI to its end (whole paragraphs): taken when
// the image goes and when it comes back, so that a swap area changed meanwhile is noticed.
image_sum:
    pushw   %ds
    movw    image_length, %cx
    addw    $__stub_end, %cx
    subw    %si, %cx
    movw    image_segment, %ds
    shrw    $5, %cx             // 32 bytes a turn; an odd paragraph first
    jnc     1f
    incw    %cx
    subw    $16, %si
    jmp     2f
1:  addl    (%si), %eax
    addl    4(%si), %eax
    addl    8(%si), %eax
    addl    12(%si), %eax
2:  addl    16(%si), %eax
    addl    20(%si), %eax
    addl    24(%si), %eax
    addl    28(%si), %eax
    addw    $32, %si
    loop    1b
    popw    %ds
    ret

// Carry clear: the image into the swap area; carry set: back from it.  Carry set on failure.
move_image:
    sbbw    %bp, %bp            // 0: out, FFFFh: in
    movb    swap_medium, %al
    cmpb    $MEDIUM_XMS, %al
    je      move_xms
    cmpb    $MEDIUM_EMS, %al
    je      move_ems

// The swap file, opened by name each time: a handle left open would be the child's too.
// It is written over, not made again: a FAT driver that frees the old clusters of a file
// made again loses them (DOSBox's disk images do); made again only when it is gone.
    movw    $swap_file_name, %dx
    movw    $0x3d01, %ax
    testw   %bp, %bp
    jz      1f
    decw    %ax
1:  int     $0x21
    jnc     2f
    testw   %bp, %bp
    jnz     9f
    movb    $0x3c, %ah
    xorw    %cx, %cx
    int     $0x21
    jc      9f
2:
    movw    %ax, %bx
    movb    $0x40, %ah
    testw   %bp, %bp
    jz      1f
    movb    $0x3f, %ah
1:
    movw    image_length, %cx
    movw    $__stub_end, %dx
    movw    image_segment, %ds
    int     $0x21
    movw    %cs, %dx
    movw    %dx, %ds
    jc      3f
    cmpw    image_length, %ax
    je      4f
3:  movb    $0x3e, %ah
    int     $0x21
9:  stc
    ret
4:  movb    $0x3e, %ah
    int     $0x21
    ret

// The two moves are laid out by dos_swap_call; only the segment the image comes back to
// is known here.
move_xms:
    movw    $move_out, %si
    testw   %bp, %bp
    jz      2f
    movw    $move_in, %si
    movw    image_segment, %ax
    movw    %ax, 14(%si)
2:  movb    $0x0b, %ah
    lcallw  *swap_xms_entry
    cmpw    $1, %ax
    je      1f
    stc
1:  ret

// The driver moves the image itself (EMS 4.0, function 57h), past the page frame and
// whatever mapping the program left; the two moves are laid out by dos_swap_call.
move_ems:
    movw    $move_out, %si
    testw   %bp, %bp
    jz      1f
    movw    $ems_move_in, %si
    movw    image_segment, %ax
    movw    %ax, 16(%si)
1:  movw    $0x5700, %ax
    int     $0x67
    cmpb    $1, %ah             // AH = 0: done
    cmc
    ret

// The image is lost: say so, give back what we took and end with 255.  Our own
// critical-error handler stays until the last file operation, so that a swap disk that is
// gone fails it instead of asking the user (whose Abort would end us with status 0).
swap_fatal:
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movb    $0x03, %ah
    xorb    %bh, %bh
    int     $0x10
    movw    $0x1301, %ax
    movw    $0x000c, %bx
    movw    $fatal_text_end - fatal_text, %cx
    movw    $fatal_text, %bp
    int     $0x10
    // Only a swap ends here: the medium is XMS, EMS or the file.
    movb    swap_medium, %al
    movw    swap_handle, %dx
    cmpb    $MEDIUM_EMS, %al
    je      1f
    ja      2f
    movb    $0x0a, %ah
    lcallw  *swap_xms_entry
    jmp     3f
1:  movb    $0x45, %ah
    int     $0x67
    jmp     3f
2:  movb    $0x41, %ah
    movw    $swap_file_name, %dx
    int     $0x21
    // A vector goes back only while it is still ours (our handlers are in this segment): a
    // resident program's hook over ours stays, as at a normal exit.
3:  movw    $stub_restore_vectors, %si
    movw    restore_count, %cx
    jcxz    2f
    xorw    %ax, %ax
    movw    %ax, %es
    movw    %cs, %dx
1:  lodsb
    movzbw  %al, %di
    shlw    $2, %di
    cmpw    %dx, %es:2(%di)
    je      3f
    lodsw
    lodsw
    jmp     4f
3:  cli
    movsw
    movsw
    sti
4:  loop    1b
2:  movw    $0x4cff, %ax
    int     $0x21

fatal_text:
    .ascii  "\n\r", KOV_TEXT_SWAPLOST, "\n\r", KOV_TEXT_RABT, "\n\r"
fatal_text_end:

// The calls from the image, which is not resident: they are ordinary code of the image.

// dos_swap_call(SwapRequest* request, uint32_t stub_segment, const char* command_tail),
// regparm(0): what the stub needs besides the request, while the image is still here, then
// the far call into it.  The return comes back in whatever segment the image lives in then.
    .section .text.dos_swap_call,"ax",@progbits
    .globl dos_swap_call
dos_swap_call:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movw    24(%esp), %ax
    movw    %ax, %es
    movw    %ax, swap_call_target + 2
    movw    $swap_exec, swap_call_target
    // The tail into the PSP: its length, a blank and at most 125 characters, CR.  Then
    // the child's two FCBs from its first two names, as the command processor makes them.
    movl    28(%esp), %esi
    movw    $0x81, %di
    cmpb    $0, (%si)
    je      2f
    movb    $' ', %al
1:  stosb
    cmpw    $0x81 + 126, %di
    je      2f
    lodsb
    testb   %al, %al
    jnz     1b
2:  movb    $13, %es:(%di)
    movw    %di, %ax
    subw    $0x81, %ax
    movb    %al, %es:0x80
    pushw   %ds
    movw    %es, %ax
    movw    %ax, %ds
    movw    $0x81, %si
    movw    $0x2901, %ax
    movw    $0x5c, %di
    int     $0x21
    movw    $0x2901, %ax
    movw    $0x6c, %di
    int     $0x21
    popw    %ds
    // The environment where it is; a swap moves it and says so again.
    movl    20(%esp), %esi
    movw    REQ_ENV(%si), %ax
    shrw    $4, %ax
    movw    %ds, %dx
    addw    %dx, %ax
    movw    %ax, %es:exec_block
    movw    %es, %ax
    movw    %ax, %es:exec_block + 4
    movw    %ax, %es:exec_block + 8
    movw    %ax, %es:exec_block + 12
    // The image's block starts right after the stub, or is one of its own.
    movw    %ds, %cx
    xorw    %dx, %dx
    cmpw    %ax, %cx
    je      1f
    movw    $__stub_paragraphs, %dx
1:  movw    %dx, %es:block_base
    addw    %dx, %cx
    movw    %cx, %es:block_segment
    movl    20(%esp), %esi
    movw    REQ_SAVE_PARAS(%si), %ax
    shlw    $4, %ax
    subw    $__stub_end, %ax
    movw    %ax, %es:image_length
    // The XMS moves: out from the image to our handle at 0, in the other way.
    movw    $move_out, %di
    xorw    %dx, %dx
    movw    %es:swap_handle, %bx
    stosw                       // the length
    xchgw   %ax, %dx
    stosw
    stosw                       // from handle 0: the image
    movw    $__stub_end, %ax
    stosw
    movw    %ds, %ax
    stosw
    xchgw   %ax, %bx            // to our handle at 0
    stosw
    xchgw   %ax, %bx
    xorw    %ax, %ax
    stosw
    stosw
    xchgw   %ax, %dx            // move_in: the length
    stosw
    xchgw   %ax, %dx
    stosw
    xchgw   %ax, %bx            // from our handle at 0
    stosw
    xorw    %ax, %ax
    stosw
    stosw
    stosw                       // to handle 0: the image, its segment set by the stub
    movw    $__stub_end, %ax
    stosw
    // The EMS moves in the same place: the length, then from and to, each a type (0:
    // conventional memory, 1: expanded), a handle, an offset and a segment or page.
    cmpb    $MEDIUM_EMS, %es:swap_medium
    jne     6f
    movw    $move_out, %di
    movw    %es:swap_handle, %bx
    movw    %dx, %ax            // out: the length
    stosw
    xorw    %ax, %ax
    stosw
    stosb                       // from conventional memory: the image
    stosw
    movw    $__stub_end, %ax
    stosw
    movw    %ds, %ax
    stosw
    movb    $1, %al             // to our handle's first page
    stosb
    xchgw   %ax, %bx
    stosw
    xchgw   %ax, %bx
    xorw    %ax, %ax
    stosw
    stosw
    xchgw   %ax, %dx            // in: the length
    stosw
    xchgw   %ax, %dx
    stosw
    incw    %ax                 // from our handle's first page
    stosb
    xchgw   %ax, %bx
    stosw
    xorw    %ax, %ax
    stosw
    stosw
    stosb                       // to the image, its segment set by the stub
    stosw
    movw    $__stub_end, %ax
    stosw
6:
    // The far return address goes on our stack, then the stub's stack takes over: from
    // here on nothing writes to the image (an interrupt pushes onto the stack it finds)
    // before the stub has saved it and added the sum of its changing part to the one of
    // the code given here.
    pushw   %cs
    pushw   $1f
    movw    %ds, %es:image_segment
    movw    24(%esp), %si
    movw    %si, %es:request
    movl    %esp, %es:caller_esp
    movw    %es, %dx
    movw    %dx, %ss
    movl    $stub_stack_top, %esp
    cmpb    $MEDIUM_NONE, %es:swap_medium
    je      3f                  // nothing goes: nothing to check
    // KOV's code and constant data never change: their sum is taken once.
    cmpb    $0, code_summed
    jne     5f
    movw    $__stub_end, %si
    movw    $__data_start, %cx
    subw    %si, %cx
    xorl    %eax, %eax
    call    sum_block
    movl    %eax, code_sum
    movb    $1, code_summed
5:  movl    code_sum, %eax
    movl    %eax, %es:image_checksum
3:  ljmpw   *swap_call_target
1:  popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

// Adds the double words from DS:SI on, CX bytes (whole paragraphs), to EAX: 32 bytes a
// turn, and the 16 left over when there are.  A near call; the name tables' sum uses it too.
    .globl dos_sum_block
dos_sum_block:
sum_block:
    shrw    $5, %cx
    jnc     2f
    addl    (%si), %eax
    addl    4(%si), %eax
    addl    8(%si), %eax
    addl    12(%si), %eax
    addw    $16, %si
2:  jcxz    3f
4:  addl    (%si), %eax
    addl    4(%si), %eax
    addl    8(%si), %eax
    addl    12(%si), %eax
    addl    16(%si), %eax
    addl    20(%si), %eax
    addl    24(%si), %eax
    addl    28(%si), %eax
    addw    $32, %si
    loop    4b
3:  ret

// dos_freed_memory(uint32_t segment), regparm(0): 1 when the segment lies in a block of the
// memory chain that nobody owns any more, or that is ours again (a vector there was left by
// a program that ended: a command processor that hooked interrupt 0 and never put it back
// leaves it in memory we take back after it), 0 otherwise; memory outside the chain (the
// BIOS, upper memory it does not reach) is held.
    .section .text.dos_freed_memory,"ax",@progbits
    .globl dos_freed_memory
dos_freed_memory:
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movw    16(%esp), %cx
    movb    $0x62, %ah
    int     $0x21
    movw    %bx, %di            // our PSP: what we own
    movb    $0x52, %ah
    int     $0x21
    movw    %es:-2(%bx), %dx
    xorl    %eax, %eax
1:  movw    %dx, %es
    movb    %es:0, %bl
    cmpb    $'M', %bl
    je      2f
    cmpb    $'Z', %bl
    jne     9f
2:  movw    %es:3, %si
    addw    %dx, %si
    incw    %si                 // the block after this one
    cmpw    %dx, %cx
    jbe     3f
    cmpw    %si, %cx
    jae     3f
    movw    %es:1, %bx
    testw   %bx, %bx
    jz      4f
    cmpw    %di, %bx
    jne     9f
4:  incw    %ax
    jmp     9f
3:  cmpb    $'Z', %bl
    je      9f
    cmpw    %dx, %si
    jbe     9f                  // a chain that does not go up is no chain
    movw    %si, %dx
    jmp     1b
9:  movw    %ds, %dx
    movw    %dx, %es
    popl    %edi
    popl    %esi
    popl    %ebx
    retl

    .section .bss.swap_call_target,"aw",@nobits
    .balign 4
swap_call_target:   .skip 4
code_sum:           .skip 4
code_summed:        .skip 1

// What swap.cpp sets before a program runs, and the stub's own state.
    .section .stub.data,"aw",@progbits
    .globl swap_medium, swap_handle, swap_xms_entry, swap_file_name
    .globl image_segment, restore_count, stub_restore_vectors, dos_old_critical
    .globl stub_stack, stub_stack_top
    .balign 4
swap_xms_entry:     .long 0
dos_old_critical:   .long 0     // far pointer that the critical-error handler chains to
caller_esp:         .long 0
exec_esp:           .long 0
image_checksum:     .long 0
swap_handle:        .word 0
image_segment:      .word 0
request:            .word 0
block_segment:      .word 0     // the block the image lives in,
block_base:         .word 0     // counted in paragraphs from image_segment
image_length:       .word 0     // bytes from __stub_end
in_place_largest:   .word 0
new_block_largest:  .word 0
restore_count:      .word 0
swap_medium:        .byte 0
    .balign 2
stub_restore_vectors:    .skip VECTORS_ROOM   // NotedVector entries (swap.h)
// The moves out and in: XMS ones (the length, then from handle, offset, to handle, offset;
// handle 0: a segment and offset in conventional memory), 16 bytes each, or EMS ones, 18.
move_out:           .skip 16
move_in:            .skip 2
ems_move_in:        .skip 18
// The environment's segment, then the tail and the two FCBs, all in the PSP.
exec_block:         .word 0, 0x80, 0, 0x5c, 0, 0x6c, 0
request_copy:       .skip REQ_SIZE
swap_file_name:     .skip 80
    .balign 4
// Filled with a mark, so that a test can see how deep the stack has ever gone.
stub_stack:         .fill 512, 1, 0xa5
stub_stack_top:

    .section .note.GNU-stack,"",@progbits
