// Keys, and the breaks that come between them (platform.h: key_ready, key_read,
// input_exhausted, take_break, take_break_key).  In assembly, because every byte of code
// here is a byte less of heap in KOV's one segment.
//
// From the console the keys are read from the BIOS (interrupt 16h), so that DOS never sees
// Ctrl-C or Ctrl-Break at the prompt: it would write "^C", throw the keys away and break
// into its call.  Redirected input is read through DOS (functions 0Bh and 07h), as a
// program reads it.  Either way Ctrl-C and Ctrl-Break arrive as 0, then key_discard_line.
//
// Breaks while KOV does something else are noted in the stub's byte dos_break_seen
// (crt0.S), which lives in the PSP's segment: bit 0 for a break whose key does not come (DOS
// took it and called interrupt 23h, or the BIOS's Ctrl-Break at the prompt), bit 1 when the
// keys were pressed, bit 2 when function 4Dh said a program was ended by a break.
//
// Called from C++ with 32-bit calls; EBX, ESI, EDI and EBP are kept.  Interrupts 16h and
// 21h with these functions change no register but AX and the flags.
    .code16
    .set DISCARD_LINE, 0xf2     // platform::key_discard_line
    .set FROM_DOS, 1            // bit of dos_break_seen: a break whose key does not come

    .section .text.kov_keyboard,"ax",@progbits

// AL = the break bits, FS = the PSP's segment.
break_bits:
    movw    _ZN3dos11psp_segmentE, %ax
    movw    %ax, %fs
    movb    %fs:dos_break_seen, %al
    retw

// AL = the break bits, taken in one exchange so that a key pressed meanwhile is not lost.
take_bits:
    movw    _ZN3dos11psp_segmentE, %ax
    movw    %ax, %fs
    xorb    %al, %al
    xchgb   %al, %fs:dos_break_seen
    retw

// The key the prompt gets for a break: AL = 0 and key_discard_line to come; every break
// noted until now goes with it.
break_key:
    callw   take_bits
    movb    $DISCARD_LINE, queued_key
    movb    $1, key_queued
    xorb    %al, %al
    retw

// AL = what function 4400h says of standard input, bit 7 (a device) and bit 0 (the
// console), asked once: it stays what it was at start.
standard_input:
    movb    input_info, %al
    cmpb    $0xff, %al
    jne     2f
    pushw   %bx
    pushw   %dx
    movw    $0x4400, %ax
    xorw    %bx, %bx
    int     $0x21
    movb    %dl, %al
    jnc     1f
    xorb    %al, %al
1:  andb    $0x81, %al
    movb    %al, input_info
    popw    %dx
    popw    %bx
2:  retw

// A break whose key does not come (bit 0) is a key of its own here; a break only pressed
// (bit 1) is read when its key comes.
    .globl  _ZN8platform9key_readyEv
_ZN8platform9key_readyEv:
    calll   _ZN3dos11check_stackEv
    cmpb    $0, key_queued
    jne     yes
    callw   break_bits
    testb   $FROM_DOS, %al
    jnz     yes
    callw   standard_input
    cmpb    $0x81, %al
    jne     1f
    movb    $0x01, %ah
    int     $0x16
    jnz     yes
    jmp     no
1:  movb    $0x0b, %ah
    int     $0x21
    testb   %al, %al
    jnz     yes
no: xorb    %al, %al
    retl
yes:
    movb    $1, %al
    retl

// An extended key is 0, then its scan code.
    .globl  _ZN8platform8key_readEv
_ZN8platform8key_readEv:
    cmpb    $0, key_queued
    je      1f
    movb    $0, key_queued
    movb    queued_key, %al
    retl
1:  callw   standard_input
    cmpb    $0x81, %al
    jne     redirected
    // A key waiting comes first: a Ctrl-Break noted may be its key 0000h too.
    movb    $0x01, %ah
    int     $0x16
    jnz     2f
    callw   break_bits
    testb   $FROM_DOS, %al
    jnz     broken
    jmp     1b
2:  xorb    %ah, %ah
    int     $0x16
    cmpb    $3, %al
    je      broken
    testb   %al, %al
    jz      3f
    // E0h with a scan code is a key of the enhanced keyboard's own block; alone it is a
    // character typed on the keypad.
    cmpb    $0xe0, %al
    jne     done
    testb   %ah, %ah
    jz      done
    xorb    %al, %al
3:  testb   %ah, %ah            // 0000h: Ctrl-Break
    jz      broken
    movb    %ah, queued_key
    movb    $1, key_queued
done:
    retl
redirected:
    callw   break_bits
    testb   $FROM_DOS, %al
    jnz     broken
    movb    $0x07, %ah
    int     $0x21
    cmpb    $0, scan_next
    je      3f
    movb    $0, scan_next
    retl
3:  testb   %al, %al
    jnz     4f
    movb    $1, scan_next
    retl
4:  cmpb    $0x0d, %al
    je      pass_over_line_feed
    cmpb    $3, %al
    jne     done
broken:
    callw   break_key
    retl

// A key file ends its lines with CR LF, and the line feed after a carriage return is no key:
// after a CR read from a file the next byte is looked at through the handle (no request for
// a key, which a program watching them would count) and passed over when it is a LF, else
// the file goes back to it.  The keyboard is never read ahead, since that waits.  AL stays
// the CR.
pass_over_line_feed:
    testb   $0x80, input_info   // a device
    jnz     2f
    pushl   %ebx
    pushw   %ax
    movw    $0x3f00, %ax
    xorw    %bx, %bx
    movw    $1, %cx
    movw    $next_byte, %dx
    int     $0x21
    jc      1f
    cmpw    $1, %ax
    jne     1f
    cmpb    $0x0a, next_byte
    je      1f
    movw    $0x4201, %ax        // back by one byte
    movw    $0xffff, %cx
    movw    %cx, %dx
    int     $0x21
1:  popw    %ax
    popl    %ebx
2:  retl

// Redirected input that has nothing more to give (function 4406h says so); a device never
// runs dry.
    .globl  _ZN8platform15input_exhaustedEv
_ZN8platform15input_exhaustedEv:
    cmpb    $0, key_queued
    jne     no
    callw   standard_input
    testb   $0x80, %al
    jnz     no
    pushl   %ebx
    movw    $0x4406, %ax
    xorw    %bx, %bx
    int     $0x21               // on failure AL holds the error code
    popl    %ebx
    testb   %al, %al
    setz    %al
    retl

    .globl  _ZN8platform10take_breakEv
_ZN8platform10take_breakEv:
    callw   take_bits
    testb   %al, %al
    setnz   %al
    retl

// The console: the BIOS's key buffer in segment 40h (head at 1Ah, tail at 1Ch, the ring
// from the word at 80h to the word at 82h); its head is moved past the first break key
// found.  Redirected keys are not read ahead: the programs of a command file may read them.
    .globl  _ZN8platform14take_break_keyEv
_ZN8platform14take_break_keyEv:
    callw   standard_input
    cmpb    $0x81, %al
    jne     no
    pushl   %ebx
    movw    $0x40, %ax
    movw    %ax, %fs
    movw    %fs:0x1a, %bx
1:  cmpw    %fs:0x1c, %bx
    je      3f
    movw    %fs:(%bx), %ax
    addw    $2, %bx
    cmpw    %fs:0x82, %bx
    jb      2f
    movw    %fs:0x80, %bx
2:  cmpb    $3, %al
    je      found
    testw   %ax, %ax
    jnz     1b
found:
    movw    %bx, %fs:0x1a
    movb    $1, %al
    jmp     6f
3:  xorb    %al, %al
6:  popl    %ebx
    retl

// A program ended by Ctrl-C or Ctrl-Break.
    .globl  _ZN3dos18note_program_breakEv
_ZN3dos18note_program_breakEv:
    callw   break_bits
    orb     $4, %fs:dos_break_seen
    retl

    .section .data.kov_keyboard,"aw",@progbits
input_info:     .byte 0xff      // 0xff: not asked yet
    .section .bss.kov_keyboard,"aw",@nobits
key_queued:     .skip 1         // 1: queued_key comes before any other
queued_key:     .skip 1         // the scan code of an extended key, or key_discard_line
scan_next:      .skip 1         // the last redirected byte was the 0 of an extended key
next_byte:      .skip 1         // the byte after a CR in a key file

    .section .note.GNU-stack,"",@progbits
