// VMODE.COM WHAT: a program that leaves the display changed and ends, as games and editors
// do.  WHAT is one word: 13 (graphics mode 13h), 40 (40-column text), 43 or 50 (80 columns
// by 43 or 50 rows), PAGE (text page 1 on show, with a line written on it) or HIDE (no
// cursor).
    .code16
    .section .text.start,"ax",@progbits
    .globl _start
_start:
    cld
    movw    $0x81, %si
1:  lodsb
    cmpb    $' ', %al
    je      1b
    cmpb    $'1', %al
    je      graphics
    cmpb    $'4', %al
    jne     2f
    cmpb    $'3', (%si)
    je      forty_three
    jmp     forty
2:
    cmpb    $'5', %al
    je      fifty
    andb    $0xdf, %al
    cmpb    $'P', %al
    je      page
    cmpb    $'H', %al
    je      hide
    movw    $0x4c01, %ax
    int     $0x21

graphics:
    movw    $0x0013, %ax
    int     $0x10
    jmp     done

forty:
    movw    $0x0001, %ax
    int     $0x10
    jmp     done

// Mode 3 in 350 scan lines with the 8x8 font: 43 rows on a VGA.
forty_three:
    movw    $0x1201, %ax
    movb    $0x30, %bl
    int     $0x10
// Mode 3 with the 8x8 font: 50 rows on a VGA (in its 400 scan lines).
fifty:
    movw    $0x0003, %ax
    int     $0x10
    movw    $0x1112, %ax
    xorb    %bl, %bl
    int     $0x10
    jmp     done

page:
    movw    $0x0501, %ax
    int     $0x10
    movw    $page_text, %si
2:  lodsb
    testb   %al, %al
    jz      done
    movb    $0x0e, %ah
    movw    $0x0107, %bx        // page 1, light grey
    int     $0x10
    jmp     2b

hide:
    movb    $0x01, %ah
    movw    $0x2000, %cx
    int     $0x10

done:
    movw    $0x4c00, %ax
    int     $0x21

page_text:
    .asciz  "text on page 1"

    .section .note.GNU-stack,"",@progbits
