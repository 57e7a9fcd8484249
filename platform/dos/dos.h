// What the DOS backend's modules share: the register block for software interrupts, the
// far-memory helpers and the process facts found at start.  Only platform/dos includes it.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" void* memmove(void* destination, const void* source, size_t count);

namespace dos {

// Registers in and out of a software interrupt.  ES goes in (DS is always ours) and comes
// back; flags come back (bit 0 is the carry that DOS sets on failure).
struct Regs {
    uint32_t eax, ebx, ecx, edx, esi, edi;
    uint16_t es;
    uint16_t flags;
};

// The one routine that issues interrupts (int86.S).  Saves SS:ESP and the segment
// registers around the call, because EXEC may return with them changed.
extern "C" __attribute__((regparm(0))) void dos_int86(Regs* regs, uint32_t vector);

constexpr uint16_t carry_flag = 1;

inline uint16_t data_segment() {
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

// The one register block every call goes through (KOV has a single thread and no handler
// of its own that issues calls, so sharing it is safe and keeps it off the stack).
extern Regs io;

// Fills io: AX to DX as given, SI = DI = 0, ES = our segment.
void load(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);

// Issues the interrupt with io in and out; false when the carry came back set (DOS failed,
// its code is then in AX).
bool issue(uint8_t vector);

// load, then issue.
bool call(uint8_t vector, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0);

inline uint16_t ax() { return uint16_t(io.eax); }
inline uint16_t bx() { return uint16_t(io.ebx); }
inline uint16_t cx() { return uint16_t(io.ecx); }
inline uint16_t dx() { return uint16_t(io.edx); }

inline uint16_t offset_of(const void* pointer) {
    return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer));
}

// ---------------------------------------------------------------- far memory through FS

inline uint8_t far_read8(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("movw %1, %%fs\n\tmovb %%fs:(%2), %0"
                 : "=q"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline uint16_t far_read16(uint16_t segment, uint16_t offset) {
    uint16_t value;
    asm volatile("movw %1, %%fs\n\tmovw %%fs:(%2), %0"
                 : "=r"(value)
                 : "r"(segment), "r"(static_cast<uint32_t>(offset))
                 : "memory");
    return value;
}

inline void far_write8(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("movw %0, %%fs\n\tmovb %1, %%fs:(%2)"
                 :
                 : "r"(segment), "q"(value), "r"(static_cast<uint32_t>(offset))
                 : "memory");
}

inline void far_write16(uint16_t segment, uint16_t offset, uint16_t value) {
    asm volatile("movw %0, %%fs\n\tmovw %1, %%fs:(%2)"
                 :
                 : "r"(segment), "r"(value), "r"(static_cast<uint32_t>(offset))
                 : "memory");
}

// Bytes from one segment to another, double words first: the copies between our segment,
// the names' memory, the EMS page frame and the screen all go through it.
inline void far_copy(uint16_t to_segment, uint16_t to_offset, uint16_t from_segment, uint16_t from_offset,
                     uint16_t bytes) {
    uint32_t source = from_offset, destination = to_offset, count = bytes / 4u, rest = bytes % 4u;
    asm volatile("pushw %%ds\n\tpushw %%es\n\tmovw %w4, %%ds\n\tmovw %w5, %%es\n\tcld\n\t"
                 "rep movsl\n\tmovl %3, %%ecx\n\trep movsb\n\tpopw %%es\n\tpopw %%ds"
                 : "+S"(source), "+D"(destination), "+c"(count), "+r"(rest)
                 : "r"(from_segment), "r"(to_segment)
                 : "memory");
}

// ---------------------------------------------------------------- process facts

// Filled by the start-up before anything else runs.
extern uint16_t psp_segment;
extern uint16_t memory_top_segment;  // the segment just past the block we own

// DOS error code (AX after a failed call) to the shell's error numbers; stored for
// error_number().
void set_dos_error(uint16_t code);

// The environment block for a child: the offset of our copy (paragraph-aligned, with our
// own path) and its size with the path of the program to start behind it, which is at
// *program_offset from its start; 0 when there is no copy.
uint16_t environment_for_child(const char* program, uint16_t* paragraphs, uint16_t* program_offset);

// Console: the display type, DESQview's buffer, the cursor shape and the colour found at start.
void console_start();
// The console as DOS goes on with it after us: the normal cursor, at the start of a fresh row,
// light grey from there on.
void console_leave();

// Reads the video state from the BIOS and takes the display back to what the console
// draws on: 80-column text (mode 3, or 7 on a monochrome adapter) on page 0, with every row
// of a 43- or 50-line mode in use.  At start and after each program.
void video_take_over();

// The start-up: interrupt vectors we own, restored at exit.
void restore_vectors();

// Interrupts 0, 6 and 1Bh go back to their owners while a program runs (its divide error is the
// command processor's business, and our image may not even be in memory), and come back
// to us after it.
void release_fault_vectors();
void take_fault_vectors();

// The name tables' memory around a program: to the swap area, its memory given back (false
// when it stays where it is: nothing to move, no swap area, or the move failed), and back
// afterwards.  Names that cannot come back are dropped and names_memory_lost says so.
bool names_leave();
void names_return();

// A program ended by Ctrl-C or Ctrl-Break: a break for platform::take_break.
void note_program_break();

// Ends the program with status 255 when the stack has run over its lowest word, which the
// start-up marked.  Called where the program waits (the key poll) and before EXEC.
void check_stack();

}  // namespace dos
