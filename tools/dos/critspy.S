// CRITSPY.COM: stays resident and watches DOS function 41h (delete a file): it notes whether
// interrupt 24h (critical error) then points into the caller's own segment, as it does
// while a program that answers its own critical errors (KOV, whose handler lives in its
// resident part) deletes a file.
//   CRITSPY.COM     hooks interrupt 21h and stays resident;
//   CRITSPY.COM /R  prints what the last delete saw: "delete under the caller's critical
//                   handler", "delete under another critical handler" or "no delete seen".
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    callw   tail_has_option         // an option anywhere in the tail: the report
    je      report
    movb    $0x21, %al
    movw    $handler, %dx
    movw    $old_vector, %di
    jmp     hook_and_stay

report:
    movw    $0x3521, %ax
    int     $0x21
    movw    $signature, %si
    leaw    signature - handler(%bx), %di
    movw    $signature_end - signature, %cx
    repe cmpsb
    movw    $not_resident, %dx
    jne     1f
    movb    %es:seen - handler(%bx), %al
    movw    $none_seen, %dx
    cmpb    $1, %al
    jne     2f
    movw    $own_handler, %dx
2:  cmpb    $2, %al
    jne     1f
    movw    $other_handler, %dx
1:  movb    $0x09, %ah
    int     $0x21
    movw    $0x4c00, %ax
    int     $0x21

handler:
    cmpb    $0x41, %ah
    jne     3f
    pushw   %ax
    pushw   %bx
    pushw   %ds
    pushw   %bp
    movw    %sp, %bp
    movw    10(%bp), %bx            // the caller's CS, from its INT frame
    xorw    %ax, %ax
    movw    %ax, %ds
    movb    $2, %al
    cmpw    0x24 * 4 + 2, %bx
    jne     4f
    movb    $1, %al
4:  movb    %al, %cs:seen
    popw    %bp
    popw    %ds
    popw    %bx
    popw    %ax
3:  ljmpw   *%cs:old_vector
signature:
    .ascii  "CRITSPY resident"
signature_end:
old_vector:
    .word   0, 0
seen:
    .byte   0
resident_end:

own_handler:    .ascii "delete under the caller's critical handler\r\n$"
other_handler:  .ascii "delete under another critical handler\r\n$"
none_seen:      .ascii "no delete seen\r\n$"
not_resident:   .ascii "CRITSPY is not resident\r\n$"

#include "stay.inc"

    .section .note.GNU-stack,"",@progbits
