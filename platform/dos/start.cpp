// Start-up and end of KOV.COM: the process facts, our interrupt vectors, the heap arena,
// the static constructors, then the shell; and the way out.
#include "base/heap.h"
#include "base/text.h"
#include "platform/dos/dos.h"
#include "platform/dos/swap.h"
#include "platform/platform.h"
#include "stub_facts.h"

// From the linker script and crt0.S.
extern "C" {
extern char __stack_top[];
extern char __stack_bottom[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();
void dos_fault_entry();
void dos_break_entry();
void dos_critical_entry();
void dos_key_entry();
void dos_ctrl_break_entry();
__attribute__((regparm(0))) uint32_t dos_freed_memory(uint32_t segment);
extern uint32_t dos_old_critical;  // in the stub: the far pointer the critical-error handler chains to
extern uint32_t dos_old_key;       // in the stub: the one interrupt 15h chains to, likewise
[[noreturn]] void dos_start();
[[noreturn]] void dos_fault();
}

namespace dos {

uint16_t psp_segment;
uint16_t memory_top_segment;
void environment_start();

namespace {

struct Hook {
    uint8_t vector;
    void (*handler)();
};

constexpr Hook hooks[] = {
    {0x00, dos_fault_entry},    {0x06, dos_fault_entry},
    {0x23, dos_break_entry},    {0x24, dos_critical_entry},
    {0x15, dos_key_entry},      {0x1b, dos_ctrl_break_entry},
};
constexpr size_t hook_count = sizeof(hooks) / sizeof(hooks[0]);

uint32_t old_vectors[hook_count];

constexpr uint32_t stack_mark = 0x4b4f5653;
volatile uint32_t* const stack_end = reinterpret_cast<volatile uint32_t*>(__stack_bottom);
bool hooked = false;

uint32_t get_vector(uint8_t vector) {
    return (uint32_t(far_read16(0, vector * 4 + 2)) << 16) | far_read16(0, vector * 4);
}

void set_vector(uint8_t vector, uint32_t far_pointer) {
    asm volatile("cli");
    far_write16(0, vector * 4, uint16_t(far_pointer));
    far_write16(0, vector * 4 + 2, uint16_t(far_pointer >> 16));
    asm volatile("sti");
}

// The Ctrl-Break handler is not in the stub but in the image, which is there only while KOV
// runs, in the segment it runs in now.
uint32_t our_vector(size_t index) {
    uint16_t segment = hooks[index].vector == 0x1b ? data_segment() : psp_segment;
    return (uint32_t(segment) << 16) | offset_of(reinterpret_cast<void*>(hooks[index].handler));
}

// Released while a program runs, and so never in the stub's list of vectors to put back.
constexpr bool is_fault_vector(size_t index) {
    return hooks[index].vector == 0x00 || hooks[index].vector == 0x06 || hooks[index].vector == 0x1b;
}

constexpr size_t noted_vectors() {
    size_t count = 0;
    for (size_t i = 0; i < hook_count; ++i)
        if (!is_fault_vector(i)) ++count;
    return count;
}
static_assert(noted_vectors() <= kVectorsNoted, "the stub would not put back every vector we hook");

void install_vectors() {
    for (size_t i = 0; i < hook_count; ++i) {
        old_vectors[i] = get_vector(hooks[i].vector);
        // At start the image is in the stub's segment, so a plain store reaches the stub.
        if (hooks[i].vector == 0x24) dos_old_critical = old_vectors[i];
        if (hooks[i].vector == 0x15) dos_old_key = old_vectors[i];
        if (!is_fault_vector(i)) swap_note_vector(hooks[i].vector, old_vectors[i]);
    }
    for (size_t i = 0; i < hook_count; ++i) set_vector(hooks[i].vector, our_vector(i));
    hooked = true;
}

void write_handle(uint16_t handle, const char* text) {
    call(0x21, 0x4000, handle, uint16_t(text_length(text)), offset_of(text));
}

}  // namespace

void check_stack() {
    if (*stack_end == stack_mark) return;
    swap_release();  // under our own critical-error handler still
    restore_vectors();
    write_handle(2, "\n\r" KOV_TEXT_STACK "\n\r");
    call(0x21, 0x4cff);
}

// A vector is put back only while it is still ours: a resident program may have hooked it
// over us, and its hook must stay.
void restore_vectors() {
    if (!hooked) return;
    for (size_t i = 0; i < hook_count; ++i)
        if (get_vector(hooks[i].vector) == our_vector(i)) set_vector(hooks[i].vector, old_vectors[i]);
    hooked = false;
}

void release_fault_vectors() {
    if (!hooked) return;
    for (size_t i = 0; i < hook_count; ++i)
        if (is_fault_vector(i) && get_vector(hooks[i].vector) == our_vector(i))
            set_vector(hooks[i].vector, old_vectors[i]);
}

void take_fault_vectors() {
    if (!hooked) return;
    // What a program left in these vectors pointing into memory it gave up (freed, or ours
    // again) goes; a resident program's hook stays, and we do without ours then.
    for (size_t i = 0; i < hook_count; ++i) {
        if (!is_fault_vector(i)) continue;
        uint32_t vector = get_vector(hooks[i].vector);
        if (vector == old_vectors[i] || dos_freed_memory(vector >> 16))
            set_vector(hooks[i].vector, our_vector(i));
    }
}

}  // namespace dos

using namespace dos;

extern "C" void dos_start() {
    *stack_end = stack_mark;
    psp_segment = data_segment();
    memory_top_segment = far_read16(psp_segment, 2);
    install_vectors();

    // The arena: from the end of the stack to the end of our block, inside our segment.
    uint32_t top_paragraphs = uint16_t(memory_top_segment - psp_segment);
    if (top_paragraphs > 0x1000) {
        // Memory past our segment is of no use to the heap; given back, it is where DOS
        // finds blocks for the names.
        top_paragraphs = 0x1000;
        if (call(0x21, 0x4a00, uint16_t(top_paragraphs))) memory_top_segment = uint16_t(psp_segment + top_paragraphs);
    }
    char* arena = __stack_top;
    uint32_t end = top_paragraphs * 16;
    uint32_t start = offset_of(arena);
    heap_init(arena, end > start ? end - start : 0);

    // The block the PSP names stays ours and valid: programs read their parent's
    // environment through PSP:2Ch.
    environment_start();
    console_start();

    for (void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor)
        (*constructor)();
    kov_main();
}

extern "C" void dos_fault() {
    swap_release();  // under our own critical-error handler still
    restore_vectors();
    write_handle(2, "\n\r" KOV_TEXT_FAULT "\n\r");
    call(0x21, 0x4cff);
    for (;;) {
    }
}

namespace platform {

void exit_program(int status) {
    console_leave();
    swap_release();  // under our own critical-error handler still
    restore_vectors();
    call(0x21, uint16_t(0x4c00 | uint8_t(status)));
    for (;;) {
    }
}

namespace {

// The streams are text: a line end is CR LF on DOS, whose console moves down on a bare LF
// but stays in its column.
void write_text(uint16_t handle, const char* text) {
    const char* from = text;
    for (const char* at = text; *at; ++at) {
        if (*at != '\n' || (at > text && at[-1] == '\r')) continue;
        if (at > from) call(0x21, 0x4000, handle, uint16_t(at - from), offset_of(from));
        write_handle(handle, "\r\n");
        from = at + 1;
    }
    if (*from) write_handle(handle, from);  // a write of no bytes would cut a file short
}

}  // namespace

void write_stdout(const char* text) { write_text(1, text); }
void write_stderr(const char* text) { write_text(2, text); }

}  // namespace platform
