// The resident part of KOV.COM: the first bytes after the PSP, which stay in memory while a
// program runs.  The rest of the image (code, data, stack, the heap up to its top) goes to
// extended memory, expanded memory or a swap file first; the stub runs the program, takes
// memory again (in place, or a new block when a resident program holds the memory above)
// and reads the image back.  It runs in the PSP's segment, on a stack of its own, and is
// reached with a far call, because after a move the image lives in another segment.
//
// swap_exec: DS = SS = the image's segment, SI = a SwapRequest (swap.cpp) in it.  Returns
// with a far return into the segment the image lives in now, DS = ES = SS = that segment;
// the request then holds the results.
    .code16

// The request, as swap.cpp lays it out.
    .set REQ_PATH, 0            // offset of the program path
    .set REQ_TAIL, 2            // offset of the command tail: length byte, text, CR
    .set REQ_ENV, 4             // offset of the environment (paragraph-aligned), 0: none
    .set REQ_ENV_PARAS, 6
    .set REQ_SAVE_PARAS, 8      // the image ends there, counted from the image's segment
    .set REQ_KEEP_PARAS, 10     // without swapping: what the block keeps during the run
    .set REQ_WANT_PARAS, 12     // the block wanted afterwards
    .set REQ_OUTCOME, 14        // 0: the program ran or EXEC failed, 1: the image could not be saved
    .set REQ_STATUS, 16         // its exit status, or the DOS error when EXEC failed
    .set REQ_FAILED, 18         // 1 when EXEC failed
    .set REQ_SEGMENT, 20        // the image's segment afterwards
    .set REQ_END_PARAS, 22      // our memory ends there, counted from that segment
    .set REQ_SIZE, 24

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
    movw    %ds, %cs:image_segment
    movw    %si, %cs:request
    movw    %ss, %cs:caller_ss
    movl    %esp, %cs:caller_esp
    movw    %cs, %ax
    movw    %ax, %ss
    movl    $stub_stack_top, %esp
    movw    %ax, %es
    cld
    // The request, the path and the tail come over into the stub, which outlives the image.
    movw    $request_copy, %di
    movw    $REQ_SIZE, %cx
    rep movsb
    movw    %cs:request_copy + REQ_PATH, %si
    movw    $path, %di
    movw    $127, %cx
1:  lodsb
    stosb
    testb   %al, %al
    loopnz  1b
    movb    $0, %es:(%di)
    movw    %cs:request_copy + REQ_TAIL, %si
    movw    $0x80, %di
    movw    $128, %cx
    rep movsb
    movw    %es, %ax
    movw    %ax, %ds
    // The two FCBs, from the first two names of the tail, as the command processor does.
    movw    $0x2901, %ax
    movw    $0x81, %si
    movw    $0x5c, %di
    int     $0x21
    movw    $0x2901, %ax
    movw    $0x6c, %di
    int     $0x21
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    $0x80, exec_block + 2
    movw    %ax, exec_block + 4
    movw    $0x5c, exec_block + 6
    movw    %ax, exec_block + 8
    movw    $0x6c, exec_block + 10
    movw    %ax, exec_block + 12

    // Where the block of the image starts: right after the stub, or a block of its own.
    movw    image_segment, %ax
    movw    %cs, %bx
    xorw    %dx, %dx
    cmpw    %ax, %bx
    je      1f
    movw    $__stub_paragraphs, %dx
1:  movw    %dx, block_base
    addw    %dx, %ax
    movw    %ax, block_segment

    movw    request_copy + REQ_SAVE_PARAS, %ax
    shlw    $4, %ax
    subw    $__stub_end, %ax
    movw    %ax, image_length
    cmpb    $MEDIUM_NONE, swap_medium
    je      run_in_place

    call    image_sum
    movw    %ax, image_checksum
    clc
    call    move_image
    jnc     1f
    movw    $1, request_copy + REQ_OUTCOME
    movw    image_segment, %es
    jmp     return_to_image

    // The environment moves down to where the image began; that and the stub stay.
1:  xorw    %ax, %ax
    movw    request_copy + REQ_ENV_PARAS, %cx
    movw    request_copy + REQ_ENV, %si
    testw   %si, %si
    jz      2f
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
2:  movw    %ax, exec_block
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
    call    image_sum
    cmpw    image_checksum, %ax
    jne     swap_fatal
    movw    image_segment, %es
    jmp     return_to_image

// No swap: the block keeps what the request says and grows back afterwards as far as DOS
// lets it.
run_in_place:
    movw    request_copy + REQ_ENV, %ax
    testw   %ax, %ax
    jz      1f
    shrw    $4, %ax
    addw    image_segment, %ax
1:  movw    %ax, exec_block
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

// EXEC with the path and block in the stub; DS = ES = SS = the stub's segment afterwards.
run_program:
    movl    %esp, exec_esp
    movw    $0x4b00, %ax
    movw    $path, %dx
    movw    $exec_block, %bx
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

// A 16-bit sum of the image's words, so that a swap area changed meanwhile is noticed.
image_sum:
    pushw   %ds
    movw    image_segment, %ds
    movw    %cs:image_length, %cx
    shrw    $1, %cx
    movw    $__stub_end, %si
    xorw    %dx, %dx
1:  lodsw
    addw    %ax, %dx
    rorw    $1, %dx
    loop    1b
    popw    %ds
    movw    %dx, %ax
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
    testw   %bp, %bp
    jnz     1f
    movb    $0x3c, %ah
    xorw    %cx, %cx
    jmp     2f
1:  movw    $0x3d00, %ax
2:  movw    $swap_file_name, %dx
    int     $0x21
    jc      9f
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

move_xms:
    movw    $move_block, %si
    movw    image_length, %ax
    movw    %ax, (%si)
    movw    $0, 2(%si)
    movw    swap_handle, %ax
    movw    $__stub_end, %bx
    movw    image_segment, %cx
    xorw    %dx, %dx
    // Out: from handle 0 (segment:offset) to ours at 0; in: the other way.
    testw   %bp, %bp
    jnz     1f
    movw    %dx, 4(%si)
    movw    %bx, 6(%si)
    movw    %cx, 8(%si)
    movw    %ax, 10(%si)
    movw    %dx, 12(%si)
    movw    %dx, 14(%si)
    jmp     2f
1:  movw    %ax, 4(%si)
    movw    %dx, 6(%si)
    movw    %dx, 8(%si)
    movw    %dx, 10(%si)
    movw    %bx, 12(%si)
    movw    %cx, 14(%si)
2:  movb    $0x0b, %ah
    lcallw  *swap_xms_entry
    cmpw    $1, %ax
    je      1f
    stc
1:  ret

// The four pages of the handle into the page frame, then one copy.
move_ems:
    xorw    %bx, %bx
1:  movw    $0x4400, %ax
    orb     %bl, %al
    movw    swap_handle, %dx
    int     $0x67
    testb   %ah, %ah
    jnz     9f
    incw    %bx
    cmpw    $4, %bx
    jb      1b
    movw    image_length, %cx
    movw    swap_ems_frame, %ax
    movw    image_segment, %dx
    xorw    %si, %si
    movw    $__stub_end, %di
    testw   %bp, %bp
    jnz     2f
    xchgw   %si, %di
    xchgw   %ax, %dx
2:  pushw   %ds
    movw    %ax, %ds
    movw    %dx, %es
    rep movsb
    popw    %ds
    movw    %cs, %ax
    movw    %ax, %es
    clc
    ret
9:  stc
    ret

// The image is lost: say so, give back what we took and end with 255.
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
    movw    $stub_restore_vectors, %si
    movw    restore_count, %cx
    jcxz    2f
1:  lodsb
    movzbw  %al, %di
    shlw    $2, %di
    xorw    %ax, %ax
    movw    %ax, %es
    cli
    movsw
    movsw
    sti
    loop    1b
2:  movb    swap_medium, %al
    cmpb    $MEDIUM_XMS, %al
    jne     1f
    movb    $0x0a, %ah
    movw    swap_handle, %dx
    lcallw  *swap_xms_entry
1:  cmpb    $MEDIUM_EMS, swap_medium
    jne     1f
    movb    $0x45, %ah
    movw    swap_handle, %dx
    int     $0x67
1:  cmpb    $MEDIUM_FILE, swap_medium
    jne     1f
    movb    $0x41, %ah
    movw    $swap_file_name, %dx
    int     $0x21
1:  movw    $0x4cff, %ax
    int     $0x21

fatal_text:
    .ascii  "\n\rKOV-F-SWAPLOST, The shell could not be brought back from its swap area"
    .ascii  "\n\rKOV-F-RABT, Program aborted\n\r"
fatal_text_end:

// The calls from the image, which is not resident: they are ordinary code of the image.

// dos_swap_call(SwapRequest* request, uint32_t stub_segment), regparm(0): the far call
// into the stub.  The return comes back in whatever segment the image lives in then.
    .section .text.dos_swap_call,"ax",@progbits
    .globl dos_swap_call
dos_swap_call:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movl    20(%esp), %esi
    movw    24(%esp), %ax
    movw    %ax, swap_call_target + 2
    movw    $swap_exec, swap_call_target
    lcallw  *swap_call_target
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

// dos_xms_call(uint32_t entry, uint32_t ax, uint32_t dx), regparm(0): the XMS driver's
// entry with AX and DX; returns AX in the low half and DX in the high half.
    .section .text.dos_xms_call,"ax",@progbits
    .globl dos_xms_call
dos_xms_call:
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    movl    20(%esp), %eax
    movl    %eax, swap_call_target
    movl    24(%esp), %eax
    movl    28(%esp), %edx
    lcallw  *swap_call_target
    movzwl  %ax, %eax
    shll    $16, %edx
    orl     %edx, %eax
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl

    .section .bss.swap_call_target,"aw",@nobits
    .balign 4
swap_call_target:   .skip 4

// What swap.cpp sets before a program runs, and the stub's own state.
    .section .stub.data,"aw",@progbits
    .globl swap_medium, swap_handle, swap_xms_entry, swap_ems_frame, swap_file_name
    .globl image_segment, restore_count, stub_restore_vectors, dos_old_critical
    .balign 4
swap_xms_entry:     .long 0
dos_old_critical:   .long 0     // far pointer that the critical-error handler chains to
caller_esp:         .long 0
exec_esp:           .long 0
swap_handle:        .word 0
swap_ems_frame:     .word 0
image_segment:      .word 0
caller_ss:          .word 0
request:            .word 0
block_segment:      .word 0
block_base:         .word 0
image_length:       .word 0
image_checksum:     .word 0
in_place_largest:   .word 0
new_block_largest:  .word 0
restore_count:      .word 0
swap_medium:        .byte 0
    .balign 2
stub_restore_vectors:    .skip 4 * 5         // vector number, then the far pointer to put back
move_block:         .skip 16
exec_block:         .skip 14
request_copy:       .skip REQ_SIZE
swap_file_name:     .skip 80
path:               .skip 128
    .balign 4
stub_stack:         .skip 256
stub_stack_top:

    .section .note.GNU-stack,"",@progbits
