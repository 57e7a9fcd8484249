/* The DOS test tools: one small .COM each, everything in one segment at 100h. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
    . = 0x100;
    .text : { KEEP(*(.text.start)) *(.text .text.*) }
    .data : { *(.rodata .rodata.*) *(.data .data.*) }
    .got : { *(.got) *(.got.plt) *(.igot.plt) }
    .iplt : { *(.iplt) }
    .rel.dyn : { *(.rel.*) }
    .bss (NOLOAD) : { *(.bss .bss.*) }
    _end = .;
    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame) }
    ASSERT(_end < 0xF000, "tool too large")
}
