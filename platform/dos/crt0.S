// Entry of KOV.COM and the interrupt handlers the program installs for itself.
    .code16
    .section .text.start,"ax",@progbits
    .globl _start  // reached from the jump at 100h (stub.S)
_start:
    cld
    // The processor first, in 8086 instructions: everything behind this needs a 386.  The
    // flags' top four bits always read as 1 on an 8086 or 80186 and as 0 on a 286 in real
    // mode; a 386 keeps some of them.
    pushf
    pushf
    popw    %ax
    movw    %ax, %cx
    andw    $0x0fff, %ax
    pushw   %ax
    popf
    pushf
    popw    %ax
    andw    $0xf000, %ax
    cmpw    $0xf000, %ax
    je      old_processor
    movw    %cx, %ax
    orw     $0xf000, %ax
    pushw   %ax
    popf
    pushf
    popw    %ax
    popf
    testw   $0xf000, %ax
    jz      old_processor
#ifdef KOV_FORCE_OLD_PROCESSOR
    // For the test of the answer on machines DOSBox cannot be.
    jmp     old_processor
#endif
    .globl  kov_processor_checked
kov_processor_checked:
    movw    %cs, %ax
    movw    %ax, %ds
    movw    %ax, %es
    // The block DOS gave us must hold the image, the data and the stack.
    movw    2, %bx
    subw    %ax, %bx
    cmpw    $__kov_paragraphs, %bx
    jb      no_memory
    movw    %ax, %ss
    movl    $__stack_top, %esp
    movw    $__bss_start, %di
    movw    $__bss_end, %cx
    subw    %di, %cx
    xorb    %al, %al
    rep stosb
    xorl    %ebp, %ebp
    calll   dos_start
1:  hlt
    jmp     1b

no_memory:
    movb    $0x09, %ah
    movw    $no_memory_text, %dx
    int     $0x21
    movw    $0x4c08, %ax
    int     $0x21

no_memory_text:
    .ascii  "Not enough memory\r\n$"

old_processor:
    movb    $0x09, %ah
    movw    $old_processor_text, %dx
    int     $0x21
    movw    $0x4c01, %ax
    int     $0x21

old_processor_text:
    .ascii  "KOV needs an 80386 or later\r\n$"

// The handlers live in the resident stub (stub.S), in the PSP's segment, so that they are
// there while a program runs and KOV is swapped out; KOV's own image may live in another
// segment (image_segment) after a resident program took the memory above the stub.

// Interrupts 0 (divide error) and 6 (invalid opcode).  In KOV itself: back to our own
// stack and out through dos_fault.  While a program runs the vectors are its owners' again;
// should one of its faults still arrive here, that program is ended, so that its EXEC
// returns to us.
    .section .stub.text.dos_fault_entry,"ax",@progbits
    .globl dos_fault_entry
dos_fault_entry:
    movb    $0x62, %ah
    int     $0x21
    movw    %cs, %ax
    cmpw    %ax, %bx
    jne     1f
    movw    %cs:image_segment, %ax
    movw    %ax, %ds
    movw    %ax, %es
    movw    %ax, %ss
    movl    $__stack_top, %esp
    pushw   %ax
    pushw   $dos_fault_in_image
    lretw
1:  movw    $0x4cff, %ax
    int     $0x21

    .section .text.dos_fault_in_image,"ax",@progbits
dos_fault_in_image:
    calll   dos_fault

// Interrupt 23h (Ctrl-C, Ctrl-Break).  KOV goes on (IRET lets DOS repeat its call); a
// program KOV started is ended (RETF with the carry set), and the ending comes back to us.
// Either way the break is noted for the shell (bit 0 of dos_break_seen): it stops the
// command files being run.
    .section .stub.text.dos_break_entry,"ax",@progbits
    .globl dos_break_entry
dos_break_entry:
    orb     $1, %cs:dos_break_seen
    pushw   %ax
    pushw   %bx
    movb    $0x62, %ah
    int     $0x21
    movw    %cs, %ax
    cmpw    %ax, %bx
    popw    %bx
    popw    %ax
    je      1f
    stc
    lretw
1:  iret

// Interrupt 24h (critical error).  For KOV itself the call fails (AL=3) instead of the
// "Abort, Retry" question whose Abort would end the session; where DOS does not allow Fail
// (AH bit 3 clear, and always before DOS 3, which has no Fail) it is ignored (AL=0),
// because DOS turns a Fail it does not allow into the Abort.  Other programs get the handler that was there
// before.
    .section .stub.text.dos_critical_entry,"ax",@progbits
    .globl dos_critical_entry
dos_critical_entry:
    pushw   %ax
    pushw   %bx
    movb    $0x62, %ah
    int     $0x21
    movw    %cs, %ax
    cmpw    %ax, %bx
    popw    %bx
    popw    %ax
    jne     1f
    movb    $3, %al
    testb   $0x08, %ah
    jnz     2f
    xorb    %al, %al
2:  iret
1:  ljmpw   *%cs:dos_old_critical

// Interrupt 15h, function 4Fh (the BIOS shows every byte from the keyboard here first),
// always: Ctrl-C and Ctrl-Break are noted as they are pressed (bit 1 of dos_break_seen),
// whoever gets the key afterwards.  A command processor that runs a program installs its own
// break handler for it and ends with status 0 all the same, so this is how KOV learns that a
// program of a command file was stopped.  The byte is only looked at: port 60h is not read
// again, which on some machines would take the next byte away from the BIOS.
    .section .stub.text.dos_key_entry,"ax",@progbits
    .globl dos_key_entry
dos_key_entry:
    pushf
    cmpb    $0x4f, %ah
    jne     2f
    cmpb    $0x2e, %al          // C, pressed
    je      1f
    cmpb    $0x46, %al          // Break (Scroll Lock, or Pause with Ctrl), pressed
    jne     2f
1:  pushw   %ds
    pushw   $0x40
    popw    %ds
    testb   $0x04, 0x17         // Ctrl held
    popw    %ds
    jz      2f
    orb     $2, %cs:dos_break_seen
2:  popf
    ljmpw   *%cs:dos_old_key
    .globl dos_old_key
dos_old_key:
    .long   0
    .globl dos_break_seen
dos_break_seen:
    .byte   0

// Interrupt 1Bh (Ctrl-Break, from the BIOS), while KOV itself runs: DOS is not told (its own
// handler is not called and the BIOS's break flag is taken back), so that it neither writes
// "^C" nor breaks into a call of ours; the break is noted as one whose key does not come
// (bit 0), since not every BIOS puts the key 0000h in its buffer.  While a program runs the
// vector is its owner's again.
    .section .text.dos_ctrl_break_entry,"ax",@progbits
    .globl dos_ctrl_break_entry
dos_ctrl_break_entry:
    pushw   %ds
    pushw   %ax
    pushw   $0x40
    popw    %ds
    andb    $0x7f, 0x71
    movw    %cs:_ZN3dos11psp_segmentE, %ax
    movw    %ax, %ds
    orb     $1, dos_break_seen
    popw    %ax
    popw    %ds
    iret

    .section .note.GNU-stack,"",@progbits
