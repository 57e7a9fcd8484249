// Memory for the name tables, outside our 64 KiB segment: blocks of 4 KB from DOS (48h),
// taken one at a time as the names need them.  They are taken last-fit, at the top of
// conventional memory, so they never sit between the resident stub and the memory a program
// gets: while a program runs they stay where they are, owned by us (DOS frees them when we
// end), and the program has everything else but the stub.  A place is a linear address
// (segment * 16 + offset), so every block is reached through its own segment.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

namespace {

constexpr uint16_t kChunkParagraphs = 0x100;  // 4 KB
constexpr uint16_t kGranule = 4;  // room for the link of a free piece
constexpr uint16_t kLargest = 384;
constexpr uint16_t kClasses = kLargest / kGranule;

// Freed pieces by size, each holding the place of the next one: a redefinition mostly
// frees a piece of the size the next one takes.
NameRef free_pieces[kClasses + 1];
NameRef chunk_next = 0;  // the untouched rest of the newest chunk
uint32_t chunk_left = 0;
uint32_t held = 0;
uint32_t used = 0;

uint16_t rounded(uint16_t size) { return uint16_t((size + kGranule - 1) & ~(kGranule - 1)); }

uint16_t segment_of(NameRef place) { return uint16_t(place >> 4); }
uint32_t offset_of_place(NameRef place) { return uint32_t(place & 15); }

void copy_in(NameRef from, void* to, uint16_t length) {
    uint32_t source = offset_of_place(from), destination = offset_of(to), count = length;
    asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\tcld\n\trep movsb\n\tpopw %%ds"
                 : "+S"(source), "+D"(destination), "+c"(count)
                 : "r"(segment_of(from))
                 : "memory");
}

void copy_out(NameRef to, const void* from, uint16_t length) {
    uint32_t source = offset_of(from), destination = offset_of_place(to), count = length;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tcld\n\trep movsb\n\tpopw %%es"
                 : "+S"(source), "+D"(destination), "+c"(count)
                 : "r"(segment_of(to))
                 : "memory");
}

NameRef read_link(NameRef piece) {
    NameRef next;
    copy_in(piece, &next, sizeof next);
    return next;
}

void push_piece(NameRef piece, uint16_t size) {
    copy_out(piece, &free_pieces[size / kGranule], sizeof(NameRef));
    free_pieces[size / kGranule] = piece;
}

// A fresh chunk from the top of memory, or the last smaller block that still holds size
// bytes; DOS's own strategy is put back at once.
bool take_chunk(uint16_t size) {
    call(0x21, 0x5800);
    uint16_t strategy = ax();
    call(0x21, 0x5801, 2);
    uint16_t paragraphs = kChunkParagraphs;
    bool taken = call(0x21, 0x4800, paragraphs);
    if (!taken && ax() == 8 && uint32_t(bx()) * 16 >= size) {
        paragraphs = bx();
        taken = call(0x21, 0x4800, paragraphs);
    }
    uint16_t segment = ax();
    call(0x21, 0x5801, strategy);
    if (!taken) return false;
    // What is left of the old chunk is a piece like any other.
    if (chunk_left >= kGranule) push_piece(chunk_next, uint16_t(chunk_left));
    chunk_next = NameRef(segment) << 4;
    chunk_left = uint32_t(paragraphs) * 16;
    held += chunk_left;
    return true;
}

}  // namespace

NameRef names_alloc(uint16_t size) {
    if (size == 0 || size > kLargest) return 0;
    size = rounded(size);
    NameRef& pieces = free_pieces[size / kGranule];
    NameRef place = pieces;
    if (place) {
        pieces = read_link(place);
    } else {
        if (chunk_left < size && !take_chunk(size)) return 0;
        place = chunk_next;
        chunk_next += size;
        chunk_left -= size;
    }
    used += size;
    return place;
}

void names_free(NameRef block, uint16_t size) {
    if (!block) return;
    size = rounded(size);
    used -= size;
    push_piece(block, size);
}

void names_read(NameRef from, void* to, uint16_t length) { copy_in(from, to, length); }

void names_write(NameRef to, const void* from, uint16_t length) { copy_out(to, from, length); }

NamesMemory names_memory() {
    // Asking for everything fails and tells the largest block there is.
    call(0x21, 0x4800, 0xffff);
    uint32_t more = uint32_t(bx()) * 16;
    return NamesMemory{held, held - used + more};
}

}  // namespace platform
