// Finding a home for the image while a program runs, and giving it back at the end.
#include "platform/dos/swap.h"

#include "base/text.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

// The stub's state (stub.S), in the PSP's segment: written with far writes, because after
// a move our own segment is another one.
extern "C" {
extern uint8_t swap_medium;
extern uint16_t swap_handle;
extern uint32_t swap_xms_entry;
extern uint16_t swap_ems_frame;
extern char swap_file_name[80];
extern uint16_t restore_count;
extern uint8_t stub_restore_vectors[];
void swap_exec();
__attribute__((regparm(0))) void dos_swap_call(dos::SwapRequest* request, uint32_t stub_segment);
__attribute__((regparm(0))) uint32_t dos_xms_call(uint32_t entry, uint32_t ax, uint32_t dx);
}

namespace dos {

namespace {

constexpr size_t kNameCapacity = sizeof(swap_file_name);
constexpr uint16_t kImageKilobytes = 64;
constexpr uint16_t kEmsPages = 4;  // 16 KiB each: the whole segment
constexpr uint16_t kVectorsNoted = 5;  // the room stub.S has for them

// Set before the search starts, so a search that found nothing is not repeated for the next
// program.
bool chosen = false;
SwapMedium medium = SwapMedium::none;
// The XMS or EMS handle; stays 0 with a swap file, which is known by its name.
uint16_t handle = 0;
uint32_t xms_entry = 0;
char file_name[kNameCapacity];

// Only the field's offset is taken from our image; psp_segment supplies the segment, so the write
// reaches the stub even after a move.
void stub_write8(const void* field, uint8_t value) { far_write8(psp_segment, offset_of(field), value); }

void stub_write16(const void* field, uint16_t value) { far_write16(psp_segment, offset_of(field), value); }

// Folds only the first argument, so the second must be in capitals: "xms" matches "XMS", but not
// the other way round.
bool equal_folded(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        char x = (*a >= 'a' && *a <= 'z') ? char(*a - 32) : *a;
        if (x != *b) return false;
    }
    return *a == 0 && *b == 0;
}

bool try_xms() {
    if (!call(0x2f, 0x4300) || uint8_t(ax()) != 0x80) return false;
    call(0x2f, 0x4310);
    xms_entry = (uint32_t(io.es) << 16) | bx();
    // Function 09h allocates the 64 KB; the reply holds AX (1 for success) in its low word and DX,
    // the new handle, in its high word.
    uint32_t reply = dos_xms_call(xms_entry, 0x0900, kImageKilobytes);
    if (uint16_t(reply) != 1) return false;
    handle = uint16_t(reply >> 16);
    stub_write16(&swap_xms_entry, uint16_t(xms_entry));
    stub_write16(reinterpret_cast<const char*>(&swap_xms_entry) + 2, uint16_t(xms_entry >> 16));
    return true;
}

// The EMS driver reports its status in AH, not in the carry flag, so the result of call() is
// ignored here. Allocation comes last: a failure before it leaves no pages to free.
bool try_ems() {
    // The driver is there when interrupt 67h's segment holds the device name EMMXXXX0.
    uint16_t segment = far_read16(0, 0x67 * 4 + 2);
    const char* name = "EMMXXXX0";
    for (uint16_t i = 0; i < 8; ++i)
        if (far_read8(segment, uint16_t(0x0a + i)) != uint8_t(name[i])) return false;
    call(0x67, 0x4000);
    if (ax() >> 8) return false;
    call(0x67, 0x4100);
    if (ax() >> 8) return false;
    uint16_t frame = bx();
    call(0x67, 0x4300, kEmsPages);
    if (ax() >> 8) return false;
    handle = dx();
    stub_write16(&swap_ems_frame, frame);
    return true;
}

// A file of its own name (DOS makes one up) in the directory; the name goes to the stub.
bool try_file_in(const char* directory, size_t length) {
    // 5Ah appends a name of up to 13 bytes.
    if (length == 0 || length + 2 + 13 > kNameCapacity) return false;
    // The length check leaves room for a separator, the closing zero and the 13 bytes: 65
    // characters is the longest directory that fits in 80.
    char* out = file_name;
    for (size_t i = 0; i < length; ++i) *out++ = directory[i];
    if (out[-1] != '\\' && out[-1] != ':') *out++ = '\\';
    *out = 0;
    // DOS creates the file and completes file_name in place, so the name can be copied to the stub
    // only after this call.
    if (!call(0x21, 0x5a00, 0, 0, offset_of(file_name))) return false;
    call(0x21, 0x3e00, ax());
    for (size_t i = 0; i < kNameCapacity; ++i) stub_write8(&swap_file_name[i], uint8_t(file_name[i]));
    return true;
}

bool try_file() {
    constexpr const char* variables[] = {"TEMP", "TMP"};
    for (const char* variable : variables) {
        const char* directory = platform::env_get(variable);
        if (directory && try_file_in(directory, text_length(directory))) return true;
    }
    char program[kNameCapacity];
    if (!platform::program_path(program, sizeof(program))) return false;
    size_t cut = 0;
    for (size_t i = 0; program[i]; ++i)
        if (program[i] == '\\') cut = i + 1;
    return try_file_in(program, cut);
}

}  // namespace

SwapMedium swap_medium_for_run() {
    if (chosen) return medium;
    chosen = true;
    const char* wanted = platform::env_get("KOVSWAP");
    bool any = !wanted || !*wanted;
    if (!any && equal_folded(wanted, "NONE")) {
        medium = SwapMedium::off;
    } else {
        // With KOVSWAP unset or empty, the first medium that works wins. A named medium has no
        // fallback, and an unknown name leaves none.
        if ((any || equal_folded(wanted, "XMS")) && try_xms())
            medium = SwapMedium::xms;
        else if ((any || equal_folded(wanted, "EMS")) && try_ems())
            medium = SwapMedium::ems;
        else if ((any || equal_folded(wanted, "FILE")) && try_file())
            medium = SwapMedium::file;
    }
    stub_write16(&swap_handle, handle);
    // The stub is told none in place of off; the difference matters only to callers on this side.
    stub_write8(&swap_medium, medium == SwapMedium::off ? uint8_t(SwapMedium::none) : uint8_t(medium));
    return medium;
}

void swap_give_up() {
    // Must come before medium is cleared, since swap_release uses it to decide what to free.
    swap_release();
    medium = SwapMedium::none;
    stub_write8(&swap_medium, uint8_t(medium));
}

void swap_run(SwapRequest& request) { dos_swap_call(&request, psp_segment); }

void swap_release() {
    switch (medium) {
        case SwapMedium::xms: dos_xms_call(xms_entry, 0x0a00, handle); break;
        case SwapMedium::ems: call(0x67, 0x4500, 0, 0, handle); break;
        case SwapMedium::file: call(0x21, 0x4100, 0, 0, offset_of(file_name)); break;
        case SwapMedium::none:
        case SwapMedium::off: break;
    }
    // Makes a second call harmless, as nothing is left to free; off is kept because it records the
    // user's choice.
    if (medium != SwapMedium::off) medium = SwapMedium::none;
}

void swap_note_vector(uint8_t vector, uint32_t old_far_pointer) {
    static uint16_t count = 0;
    if (count == kVectorsNoted) return;
    // Each entry takes five bytes: the vector number, then offset and segment of the old handler.
    // The third entry starts at byte 10. The count is raised only once the entry is complete, and
    // vectors beyond the fifth are ignored.
    uint8_t* entry = stub_restore_vectors + 5 * count;
    stub_write8(entry, vector);
    stub_write16(entry + 1, uint16_t(old_far_pointer));
    stub_write16(entry + 3, uint16_t(old_far_pointer >> 16));
    stub_write16(&restore_count, ++count);
}

}  // namespace dos
