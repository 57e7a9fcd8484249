#include "base/heap.h"

#include "base/text.h"

namespace {

// Every block starts with a header; free blocks form an address-ordered list so that
// neighbours merge and the top can sink again when the highest block is released.
struct Header {
    size_t size;  // bytes of the whole block, header included
    Header* next_free;
};

constexpr size_t kAlign = alignof(Header) > 4 ? alignof(Header) : 4;

uint8_t* arena_start = nullptr;
uint8_t* arena_end = nullptr;
uint8_t* top = nullptr;  // the untouched space begins here
Header* free_list = nullptr;
// What the next lines can need at once when everything else is taken: the twenty lines of
// the history, RECALL's window with the screen under it, and one line's working copies.
constexpr size_t kLineReserve = 7 * 1024;
size_t reserve = kLineReserve;

size_t round_up(size_t size) { return (size + kAlign - 1) & ~(kAlign - 1); }

}  // namespace

void heap_init(void* arena, size_t size) {
    uintptr_t start = (reinterpret_cast<uintptr_t>(arena) + kAlign - 1) & ~(uintptr_t)(kAlign - 1);
    arena_start = reinterpret_cast<uint8_t*>(start);
    arena_end = static_cast<uint8_t*>(arena) + size;
    if (arena_end < arena_start) arena_end = arena_start;
    top = arena_start;
    free_list = nullptr;
    reserve = kLineReserve;
}

void heap_set_end(void* end) {
    uint8_t* new_end = static_cast<uint8_t*>(end);
    if (new_end < top) new_end = top;
    arena_end = new_end;
}

namespace {

// keep: the bytes a new block from the top must leave above it.
void* allocate(size_t size, size_t keep) {
    size_t needed = round_up(size + sizeof(Header));
    if (needed < size) return nullptr;
    Header** link = &free_list;
    for (Header* block = free_list; block; link = &block->next_free, block = block->next_free) {
        if (block->size < needed) continue;
        if (block->size - needed >= sizeof(Header) + kAlign) {
            Header* rest = reinterpret_cast<Header*>(reinterpret_cast<uint8_t*>(block) + needed);
            rest->size = block->size - needed;
            rest->next_free = block->next_free;
            *link = rest;
            block->size = needed;
        } else {
            *link = block->next_free;
        }
        return block + 1;
    }
    size_t room = static_cast<size_t>(arena_end - top);
    if (room < needed || room - needed < keep) return nullptr;
    Header* block = reinterpret_cast<Header*>(top);
    block->size = needed;
    top += needed;
    return block + 1;
}

}  // namespace

void* heap_alloc(size_t size) { return allocate(size, 0); }

void* heap_alloc_lasting(size_t size) { return allocate(size, reserve); }

void heap_set_reserve(size_t bytes) { reserve = bytes; }

void heap_free(void* pointer) {
    if (!pointer) return;
    Header* block = static_cast<Header*>(pointer) - 1;
    Header** link = &free_list;
    Header* previous = nullptr;
    while (*link && *link < block) {
        previous = *link;
        link = &(*link)->next_free;
    }
    block->next_free = *link;
    *link = block;
    // The following block is merged first, so that a merge into the previous one carries all three
    // sizes.
    if (block->next_free &&
        reinterpret_cast<uint8_t*>(block) + block->size == reinterpret_cast<uint8_t*>(block->next_free)) {
        block->size += block->next_free->size;
        block->next_free = block->next_free->next_free;
    }
    if (previous && reinterpret_cast<uint8_t*>(previous) + previous->size == reinterpret_cast<uint8_t*>(block)) {
        previous->size += block->size;
        previous->next_free = block->next_free;
        block = previous;
    }
    // The highest free block gives its space back to the untouched top.
    if (reinterpret_cast<uint8_t*>(block) + block->size == top) {
        top = reinterpret_cast<uint8_t*>(block);
        Header** unlink = &free_list;
        while (*unlink != block) unlink = &(*unlink)->next_free;
        *unlink = block->next_free;
    }
}

uintptr_t heap_top() { return reinterpret_cast<uintptr_t>(top); }

uint32_t heap_bytes_left() { return static_cast<uint32_t>(arena_end - top); }
