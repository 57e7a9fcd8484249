/* KOV.COM: one tiny-model segment.  The PSP occupies 0 to FFh, the image starts at 100h,
   the zero-filled data and the stack follow it and are not part of the file. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

SECTIONS
{
    . = 0x100;
    /* The resident stub first: it and the PSP are what stays in memory while a program runs. */
    .stub : {
        KEEP(*(.stub.entry))
        KEEP(*(.stub.text .stub.text.*))
        KEEP(*(.stub.data))
        . = ALIGN(16);
    }
    __stub_end = .;
    __stub_paragraphs = __stub_end / 16;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata .rodata.*)
    }
    .data : {
        /* What lies below never changes: the swap sums it once (stub.S). */
        . = ALIGN(16);
        __data_start = .;
        *(.data .data.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
    }
    /* Only in a dynamic or IFUNC link would these hold anything; they must stay empty. */
    .got : { *(.got) *(.got.plt) *(.igot.plt) }
    .iplt : { *(.iplt) }
    .rel.dyn : { *(.rel.*) }
    __image_end = .;

    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
        __stack_bottom = .;
        . += __kov_stack_size;
        __stack_top = .;
        __bss_end = .;
    }
    __kov_paragraphs = (__stack_top + 15) / 16;

    /DISCARD/ : {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array*)
        *(.gnu.lto_*) *(.debug*)
    }

    ASSERT(__stub_end <= 0x800, "the resident stub and the PSP would take more than 2 KB")
    ASSERT(SIZEOF(.got) + SIZEOF(.iplt) + SIZEOF(.rel.dyn) == 0, "relocations or GOT entries left: is something built with -fpie?")
    ASSERT(__image_end - 0x100 <= 0xFEFE, "KOV.COM would not fit in the tiny model (file over 65278 bytes)")
    ASSERT(__stack_top <= 0xFFF0, "image, data and stack would not fit in one 64 KiB segment")
}
