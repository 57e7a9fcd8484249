// Memory for the name tables, outside our 64 KiB segment: chunks of 4 KB from DOS (48h),
// taken one at a time as the names need them, last-fit, at the top of conventional memory.
// While a program runs they go with the image to its swap area and their memory is given
// back, so that names cost a program nothing; afterwards they come back in one block where
// DOS has one, in chunks of their own where it has not.  Without a swap area they stay where
// they are, above the memory a program gets.
//
// A place is a chunk's number (from 1) and the offset in it, so that a chunk may come back
// at another segment: only the table of chunks changes then.
#include "platform/dos/dos.h"
#include "platform/dos/swap.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

namespace {

constexpr uint16_t kChunkParagraphs = 0x100;  // 4 KB
constexpr uint16_t kGranule = 4;  // room for the link of a free piece
constexpr uint16_t kLargest = 384;
constexpr uint16_t kClasses = kLargest / kGranule;
constexpr uint16_t kMaxChunks = 160;  // all of conventional memory in 4 KB chunks
constexpr unsigned kOffsetBits = 12;  // a chunk holds at most 4 KB
constexpr uint16_t kMovePiece = 0x800;  // paragraphs a move takes at most (32 KB)
constexpr uint16_t kFollows = 0x8000;  // in a chunk's size: it lies in the block of the one before

uint16_t chunk_segments[kMaxChunks];
uint16_t chunk_sizes[kMaxChunks];  // paragraphs, and kFollows
uint16_t chunk_count = 0;

uint16_t paragraphs_of(uint16_t chunk) { return uint16_t(chunk_sizes[chunk] & ~kFollows); }

// Freed pieces by size, each holding the place of the next one: a redefinition mostly
// frees a piece of the size the next one takes.
NameRef free_pieces[kClasses + 1];
NameRef chunk_next = 0;  // the untouched rest of the newest chunk
uint32_t chunk_left = 0;
uint32_t held = 0;
uint32_t used = 0;

bool away = false;        // the chunks are in the swap area, their memory given back
uint32_t away_sum = 0;    // the sum of what went there
bool lost = false;        // they could not come back: the tables are empty now

uint16_t rounded(uint16_t size) { return uint16_t((size + kGranule - 1) & ~(kGranule - 1)); }

uint16_t segment_of(NameRef place) {
    return uint16_t(chunk_segments[(place >> kOffsetBits) - 1] + ((place & ((1u << kOffsetBits) - 1)) >> 4));
}
uint32_t offset_of_place(NameRef place) { return uint32_t(place & 15); }

void copy_in(NameRef from, void* to, uint16_t length) {
    far_copy(data_segment(), offset_of(to), segment_of(from), uint16_t(offset_of_place(from)), length);
}

void copy_out(NameRef to, const void* from, uint16_t length) {
    far_copy(segment_of(to), uint16_t(offset_of_place(to)), data_segment(), offset_of(from), length);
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

// DOS's allocation (48h) with its strategy set to last fit for the call; 0 when it failed,
// and then *largest (if given) is the largest block there is.
uint16_t allocate_high(uint16_t paragraphs, uint16_t* largest = nullptr) {
    call(0x21, 0x5800);
    uint16_t strategy = ax();
    call(0x21, 0x5801, 2);
    bool taken = call(0x21, 0x4800, paragraphs);
    uint16_t segment = taken ? ax() : 0;
    if (!taken && largest) *largest = ax() == 8 ? bx() : 0;
    call(0x21, 0x5801, strategy);
    return segment;
}

void free_block(uint16_t segment) {
    load(0x4900);
    io.es = segment;
    issue(0x21);
}

// A fresh chunk from the top of memory, or the last smaller block that still holds size
// bytes.
bool take_chunk(uint16_t size) {
    if (chunk_count == kMaxChunks) return false;
    uint16_t paragraphs = kChunkParagraphs, largest = 0;
    uint16_t segment = allocate_high(paragraphs, &largest);
    if (!segment && uint32_t(largest) * 16 >= size) {
        paragraphs = largest;
        segment = allocate_high(paragraphs);
    }
    if (!segment) return false;
    // What is left of the old chunk is a piece like any other.
    if (chunk_left >= kGranule) push_piece(chunk_next, uint16_t(chunk_left));
    chunk_segments[chunk_count] = segment;
    chunk_sizes[chunk_count] = paragraphs;
    chunk_next = NameRef(++chunk_count) << kOffsetBits;
    chunk_left = uint32_t(paragraphs) * 16;
    held += chunk_left;
    return true;
}

// The sum of the double words of paragraphs at segment, with the stub's summing loop.
uint32_t sum_of(uint16_t segment, uint16_t paragraphs) {
    uint32_t sum = 0, offset = 0, bytes = uint32_t(paragraphs) * 16;
    asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\tcallw dos_sum_block\n\tpopw %%ds"
                 : "+a"(sum), "+S"(offset), "+c"(bytes)
                 : "r"(segment)
                 : "cc");
    return sum;
}

// Every DOS block of the chunks, in chunk order, to the swap area (out) or from it, and the
// sum of what was moved: the chunks of one block follow each other in memory as in the swap
// area, and go in one move (a few, when it is large).
bool move_all(bool out, uint32_t* sum) {
    if (!swap_names_open(out)) return false;
    bool moved = true;
    uint32_t offset = 0;
    *sum = 0;
    for (uint16_t i = 0; i < chunk_count && moved;) {
        uint16_t segment = chunk_segments[i], paragraphs = paragraphs_of(i);
        while (++i < chunk_count && (chunk_sizes[i] & kFollows)) paragraphs = uint16_t(paragraphs + paragraphs_of(i));
        while (paragraphs && moved) {
            uint16_t piece = paragraphs > kMovePiece ? kMovePiece : paragraphs;
            moved = swap_names_move(out, offset, segment, piece);
            *sum += sum_of(segment, piece);
            offset += uint32_t(piece) * 16;
            segment = uint16_t(segment + piece);
            paragraphs = uint16_t(paragraphs - piece);
        }
    }
    swap_names_close();
    return moved;
}

void free_chunks() {
    for (uint16_t i = 0; i < chunk_count; ++i)
        if (!(chunk_sizes[i] & kFollows)) free_block(chunk_segments[i]);
}

// Memory for every chunk again: one block for all where DOS has one, else a block each.
bool take_memory_back() {
    uint16_t total = 0;  // 160 chunks of 100h paragraphs at most
    for (uint16_t i = 0; i < chunk_count; ++i) total = uint16_t(total + paragraphs_of(i));
    uint16_t segment = allocate_high(total);
    for (uint16_t i = 0; i < chunk_count; ++i) {
        uint16_t paragraphs = paragraphs_of(i);
        if (segment) {
            chunk_segments[i] = segment;
            chunk_sizes[i] = uint16_t(paragraphs | (i ? kFollows : 0));
            segment = uint16_t(segment + paragraphs);
            continue;
        }
        chunk_sizes[i] = paragraphs;
        chunk_segments[i] = allocate_high(paragraphs);
        if (!chunk_segments[i]) {
            chunk_count = i;
            return false;
        }
    }
    return true;
}

// Nothing is left of the names: the memory is empty, as at start.
void forget_everything() {
    for (NameRef& pieces : free_pieces) pieces = 0;
    chunk_count = 0;
    chunk_next = 0;
    chunk_left = 0;
    held = 0;
    used = 0;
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

bool names_memory_lost() {
    bool was = lost;
    lost = false;
    return was;
}

}  // namespace platform

namespace dos {

using namespace platform;

bool names_leave() {
    if (away || chunk_count == 0) return false;
    if (!swap_names_room(held) || !move_all(true, &away_sum)) return false;
    free_chunks();
    away = true;
    return true;
}

void names_return() {
    if (!away) return;
    away = false;
    uint32_t sum = 0;
    if (take_memory_back() && move_all(false, &sum) && sum == away_sum) return;
    free_chunks();
    forget_everything();
    lost = true;
}

}  // namespace dos
