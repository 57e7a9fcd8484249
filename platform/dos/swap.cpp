// Finding a home for the image while a program runs, and giving it back at the end.
#include "platform/dos/swap.h"

#include "base/text.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

// The stub's state (stub.S), in the PSP's segment: after a move our own segment is another
// one, so what changes later is written with far writes.
extern "C" {
extern uint8_t swap_medium;
extern uint16_t swap_handle;
extern uint32_t swap_xms_entry;
extern char swap_file_name[80];
extern uint16_t restore_count;
extern dos::NotedVector stub_restore_vectors[];
void swap_exec();
__attribute__((regparm(0))) void dos_swap_call(dos::SwapRequest* request, uint32_t stub_segment,
                                               const char* command_tail);
}

namespace dos {

namespace {

constexpr size_t kNameCapacity = sizeof(swap_file_name);
constexpr uint16_t kImageKilobytes = 64;
constexpr uint16_t kEmsPages = 4;  // 16 KiB each: the whole segment

constexpr uint32_t kImageBytes = 0x10000;  // where the names' place starts
constexpr uint32_t kXmsStep = 16 * 1024;    // the XMS block grows by this much at a time
constexpr uint32_t kEmsPage = 16 * 1024;

bool chosen = false;
SwapMedium medium = SwapMedium::none;
uint16_t handle = 0;
uint32_t xms_entry = 0;
uint32_t names_room = 0;  // bytes of names the medium holds behind the image
uint16_t names_file = 0;
uint16_t ems_frame = 0;

// The XMS driver with AH = function, BX, DX and DS:SI; AX in the low half of the result
// (1: done), DX in the high half.
uint32_t xms(uint8_t function, uint16_t bx_in, uint16_t dx_in, const void* block = nullptr) {
    uint32_t eax = uint32_t(function) << 8, ebx = bx_in, edx = dx_in, esi = offset_of(block);
    asm volatile("lcallw *%4"
                 : "+a"(eax), "+b"(ebx), "+d"(edx), "+S"(esi)
                 : "m"(xms_entry)
                 : "ecx", "edi", "memory", "cc");
    return (edx << 16) | uint16_t(eax);
}

struct [[gnu::packed]] XmsMove {
    uint32_t length;
    uint16_t from_handle;  // 0: conventional memory, the offset a segment:offset pair
    uint32_t from_offset;
    uint16_t to_handle;
    uint32_t to_offset;
};

// Function 3Fh or 40h on the names' file with DS = segment; true when all bytes went.
bool file_transfer(uint8_t function, uint16_t segment, uint16_t bytes) {
    uint32_t eax = uint32_t(function) << 8, ebx = names_file, ecx = bytes, carry;
    asm volatile("pushw %%ds\n\tmovw %w4, %%ds\n\txorl %%edx, %%edx\n\tint $0x21\n\tpopw %%ds\n\t"
                 "sbbl %%edx, %%edx"
                 : "+a"(eax), "=&d"(carry), "+b"(ebx), "+c"(ecx)
                 : "r"(segment)
                 : "memory", "cc");
    return !carry && uint16_t(eax) == bytes;
}

void read_file_name(char* name) {
    for (uint16_t i = 0; i < kNameCapacity; ++i) name[i] = char(far_read8(psp_segment, offset_of(&swap_file_name[i])));
}

// Only the field's offset is taken from our image; psp_segment supplies the segment, so the write
// reaches the stub even after a move.
void stub_write8(const void* field, uint8_t value) { far_write8(psp_segment, offset_of(field), value); }

bool try_xms() {
    if (!call(0x2f, 0x4300) || uint8_t(ax()) != 0x80) return false;
    call(0x2f, 0x4310);
    xms_entry = (uint32_t(io.es) << 16) | bx();
    uint32_t reply = xms(0x09, 0, kImageKilobytes);
    if (uint16_t(reply) != 1) return false;
    handle = uint16_t(reply >> 16);
    swap_xms_entry = xms_entry;
    return true;
}

bool try_ems() {
    // The driver is there when interrupt 67h's segment holds the device name EMMXXXX0.
    uint16_t segment = far_read16(0, 0x67 * 4 + 2);
    const char* name = "EMMXXXX0";
    for (uint16_t i = 0; i < 8; ++i)
        if (far_read8(segment, uint16_t(0x0a + i)) != uint8_t(name[i])) return false;
    call(0x67, 0x4000);
    if (ax() >> 8) return false;
    // The stub has the driver move the image (function 57h), which came with version 4.0.
    call(0x67, 0x4600);
    if (ax() >> 8 || uint8_t(ax()) < 0x40) return false;
    call(0x67, 0x4100);
    if (ax() >> 8) return false;
    uint16_t frame = bx();
    call(0x67, 0x4300, kEmsPages);
    if (ax() >> 8) return false;
    handle = dx();
    ems_frame = frame;
    return true;
}

// A file of its own name (DOS makes one up, and makes it only this once) in the folder,
// named from the root (60h), so that neither a program's CD nor our own SD sends the swap
// elsewhere; the name goes to the stub.
bool try_file_in(const char* directory) {
    char name[128];  // what 60h may write
    name[0] = 0;
    load(0x6000);
    io.esi = offset_of(directory);
    io.edi = offset_of(name);
    if (!*directory || !issue(0x21)) return false;
    size_t length = text_length(name);
    // 5Ah appends a name of up to 13 bytes.
    if (length == 0 || length + 2 + 13 > kNameCapacity) return false;
    if (name[length - 1] != '\\') name[length++] = '\\';
    name[length] = 0;
    text_copy(swap_file_name, name, kNameCapacity);
    if (!call(0x21, 0x5a00, 0, 0, offset_of(swap_file_name))) return false;
    call(0x21, 0x3e00, ax());
    return true;
}

bool try_file() {
    constexpr const char* variables[] = {"TEMP", "TMP"};
    for (const char* variable : variables) {
        const char* directory = platform::env_get(variable);
        if (directory && try_file_in(directory)) return true;
    }
    char program[kNameCapacity];
    if (!platform::program_path(program, sizeof(program))) return false;
    size_t cut = 0;
    for (size_t i = 0; program[i]; ++i)
        if (program[i] == '\\') cut = i + 1;
    program[cut] = 0;
    return try_file_in(program);
}

}  // namespace

// Chosen before the first program runs, while the image is still in the stub's segment:
// the stub's fields are plain stores then.
SwapMedium swap_medium_for_run() {
    if (chosen) return medium;
    chosen = true;
    const char* wanted = platform::env_get("KOVSWAP");
    bool any = !wanted || !*wanted;
    if (!any && text_compare_folded(wanted, "NONE") == 0) {
        medium = SwapMedium::off;
    } else {
        if ((any || text_compare_folded(wanted, "XMS") == 0) && try_xms())
            medium = SwapMedium::xms;
        else if ((any || text_compare_folded(wanted, "EMS") == 0) && try_ems())
            medium = SwapMedium::ems;
        else if ((any || text_compare_folded(wanted, "FILE") == 0) && try_file())
            medium = SwapMedium::file;
    }
    swap_handle = handle;
    swap_medium = medium == SwapMedium::off ? uint8_t(SwapMedium::none) : uint8_t(medium);
    return medium;
}

void swap_give_up() {
    // Must come before medium is cleared, since swap_release uses it to decide what to free.
    swap_release();
    medium = SwapMedium::none;
    stub_write8(&swap_medium, uint8_t(medium));
}

void swap_run(SwapRequest& request, const char* command_tail) { dos_swap_call(&request, psp_segment, command_tail); }

void swap_release() {
    switch (medium) {
        case SwapMedium::xms: xms(0x0a, 0, handle); break;
        case SwapMedium::ems: call(0x67, 0x4500, 0, 0, handle); break;
        case SwapMedium::file: {
            char name[kNameCapacity];
            read_file_name(name);
            call(0x21, 0x4100, 0, 0, offset_of(name));
            break;
        }
        case SwapMedium::none:
        case SwapMedium::off: break;
    }
    if (medium != SwapMedium::off) medium = SwapMedium::none;
}

// A handle that cannot grow where it is (its driver may not move it) is swapped for a
// larger one: what it holds is the last program's image, of no use now.
bool swap_names_room(uint32_t bytes) {
    if (bytes <= names_room) return true;
    uint16_t old = handle;
    switch (medium) {
        case SwapMedium::xms: {
            uint32_t room = (bytes + kXmsStep - 1) / kXmsStep * kXmsStep;
            uint16_t kilobytes = uint16_t(kImageKilobytes + room / 1024);
            if (uint16_t(xms(0x0f, kilobytes, handle)) != 1) {
                uint32_t reply = xms(0x09, 0, kilobytes);
                if (uint16_t(reply) != 1) return false;
                handle = uint16_t(reply >> 16);
                xms(0x0a, 0, old);
            }
            names_room = room;
            break;
        }
        case SwapMedium::ems: {
            uint16_t pages = uint16_t((bytes + kEmsPage - 1) / kEmsPage);
            call(0x67, 0x5100, uint16_t(kEmsPages + pages), 0, handle);
            if (ax() >> 8) {
                call(0x67, 0x4300, uint16_t(kEmsPages + pages));
                if (ax() >> 8) return false;
                handle = dx();
                call(0x67, 0x4500, 0, 0, old);
            }
            names_room = uint32_t(pages) * kEmsPage;
            break;
        }
        case SwapMedium::file: names_room = bytes; return true;  // the disk's room shows when writing
        case SwapMedium::none:
        case SwapMedium::off: return false;
    }
    far_write16(psp_segment, offset_of(&swap_handle), handle);
    return true;
}

bool swap_names_open(bool out) {
    if (medium != SwapMedium::file) return true;
    char name[kNameCapacity];
    read_file_name(name);
    if (!call(0x21, out ? 0x3d01 : 0x3d00, 0, 0, offset_of(name))) return false;
    names_file = ax();
    return true;
}

void swap_names_close() {
    if (medium == SwapMedium::file) call(0x21, 0x3e00, names_file);
}

bool swap_names_move(bool out, uint32_t offset, uint16_t segment, uint16_t paragraphs) {
    uint32_t bytes = uint32_t(paragraphs) * 16;
    switch (medium) {
        case SwapMedium::xms: {
            XmsMove move = {bytes, 0, uint32_t(segment) << 16, handle, kImageBytes + offset};
            if (!out) move = {bytes, handle, kImageBytes + offset, 0, uint32_t(segment) << 16};
            return uint16_t(xms(0x0b, 0, 0, &move)) == 1;
        }
        case SwapMedium::ems:
            // A page at a time through the frame's first page.
            while (bytes) {
                uint16_t within = uint16_t(offset % kEmsPage);
                uint32_t piece = kEmsPage - within;
                if (piece > bytes) piece = bytes;
                call(0x67, 0x4400, uint16_t(kEmsPages + offset / kEmsPage), 0, handle);
                if (ax() >> 8) return false;
                                if (out)
                    far_copy(ems_frame, within, segment, 0, uint16_t(piece));
                else
                    far_copy(segment, 0, ems_frame, within, uint16_t(piece));
                offset += piece;
                bytes -= piece;
                segment = uint16_t(segment + piece / 16);
            }
            return true;
        case SwapMedium::file: {
            uint32_t place = kImageBytes + offset;
            if (!call(0x21, 0x4200, names_file, uint16_t(place >> 16), uint16_t(place))) return false;
            return file_transfer(out ? 0x40 : 0x3f, segment, uint16_t(bytes));
        }
        case SwapMedium::none:
        case SwapMedium::off: break;
    }
    return false;
}

void swap_note_vector(uint8_t vector, uint32_t old_far_pointer) {
    // At start the image is in the stub's segment, so plain stores reach the stub.
    if (restore_count == kVectorsNoted) return;
    stub_restore_vectors[restore_count++] = NotedVector{vector, old_far_pointer};
}

}  // namespace dos
