// The heap of base/heap.h for the fuzzers and the second unit-test run: every block sits
// alone between poisoned bytes, so AddressSanitizer sees a read or write one byte before or
// past any shell text, which it cannot inside the real heap's single arena.  The arena size
// given to heap_init becomes a budget, so exhausted memory still reaches NOMEM_ABORT as it
// does on DOS.
//
// The blocks are cut in turn from one ring of memory whose shadow this file keeps itself,
// instead of each being a malloc: the sanitizer's allocator (a stack trace, a quarantine and
// a size class for every block) was most of the fuzzers' time.  What it gave is kept:
//   - a block is the exact size asked for, and everything that is not a live block (the
//     header in front of it, the gap behind it, freed blocks) is poisoned;
//   - a freed block is not handed out again until the whole ring has gone round, far longer
//     than the sanitizer's own quarantine kept it;
//   - a new block is filled with 0xBE, as the sanitizer fills fresh memory, so a read of
//     bytes never written shows as garbage;
//   - freeing a block twice, or a pointer that is no block, stops the run with a stack trace.
// A wrong access is reported as "use-after-poison" with the address and the stack of the
// access; the header names the block's size.
#include "base/heap.h"

#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Each block also pays for a header, roughly as the real heap does.
constexpr size_t kBlockOverhead = 8;

// Blocks start on the alignment malloc gives.  The poisoned gap behind a block is at least
// as wide as the sanitizer's smallest redzone.
constexpr uintptr_t kAlign = 16;
constexpr size_t kHeader = 16;
constexpr size_t kGap = 16;

// Room for every block one run makes between two heap_init calls, and for freed blocks to
// wait a long time before they are reused.
constexpr size_t kRingSize = size_t{64} << 20;

constexpr uint32_t kLive = 0x4B4F564C;   // "LVOK" in memory
constexpr uint32_t kFreed = 0x4B4F5646;  // "FVOK"

// In front of every block, inside the poisoned bytes: only this file reads it, with the
// sanitizer's checks off.
struct Header {
    size_t size;     // asked for
    uint32_t state;  // kLive or kFreed
    uint32_t span;   // bytes from this header to the next one
};
static_assert(sizeof(Header) <= kHeader, "the header fits its place");

uintptr_t round_up(uintptr_t value) { return (value + kAlign - 1) & ~(kAlign - 1); }

uintptr_t ring_begin = 0;
uintptr_t ring_end = 0;
uintptr_t cursor = 0;       // where the next header goes
uintptr_t run_start = 0;    // the first header of this run
bool run_wrapped = false;   // this run's headers went past the ring's end and began again

uintptr_t arena_base = 0;
size_t budget = 0;
size_t in_use = 0;
size_t reserve = 7 * 1024;  // as the real heap holds back

[[noreturn]] void heap_fault(const char* what, const void* block) {
    std::fprintf(stderr, "\nHEAP FAULT: %s (block %p)\n", what, block);
    __sanitizer_print_stack_trace();
    std::abort();
}

void make_ring() {
    void* memory = mmap(nullptr, kRingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (memory == MAP_FAILED) heap_fault("no memory for the heap's ring", nullptr);
    ring_begin = reinterpret_cast<uintptr_t>(memory);
    ring_end = ring_begin + kRingSize;
    cursor = run_start = ring_begin;
    // Fresh pages read as addressable: the whole ring is poisoned once, and only live blocks
    // are ever unpoisoned.
    ASAN_POISON_MEMORY_REGION(memory, kRingSize);
}

__attribute__((no_sanitize("address"))) Header* header_of(uintptr_t block) {
    return reinterpret_cast<Header*>(block - kHeader);
}

// Marks every block of the run that ends freed, so that a pointer kept past heap_init is
// caught when it is used or freed again.
__attribute__((no_sanitize("address"))) void end_run() {
    uintptr_t at = run_start;
    while (at != cursor) {
        Header* header = reinterpret_cast<Header*>(at);
        if (header->span == 0) {  // the rest of the ring was skipped at a wrap
            at = ring_begin;
            continue;
        }
        if (header->state == kLive) {
            header->state = kFreed;
            ASAN_POISON_MEMORY_REGION(reinterpret_cast<void*>(at + kHeader), header->size);
        }
        at += header->span;
    }
    run_start = cursor;
    run_wrapped = false;
}

// Room for span bytes at the cursor, going round the ring's end when needed but never over
// a block of this run.
__attribute__((no_sanitize("address"))) uintptr_t take(size_t span) {
    if (cursor + span + kHeader > ring_end && !run_wrapped) {
        // The tail is left as it is; a header with no span tells end_run to start again.
        reinterpret_cast<Header*>(cursor)->span = 0;
        run_wrapped = true;
        cursor = ring_begin;
    }
    // Past this run's first block, or past the ring's end a second time.
    if (run_wrapped && cursor + span + kHeader > run_start) heap_fault("one run went round the whole heap ring", nullptr);
    uintptr_t at = cursor;
    cursor += span;
    return at;
}

__attribute__((no_sanitize("address"))) void* carve(size_t size) {
    size_t span = kHeader + round_up(size + kGap);
    uintptr_t at = take(span);
    Header* header = reinterpret_cast<Header*>(at);
    header->size = size;
    header->state = kLive;
    header->span = static_cast<uint32_t>(span);
    void* block = reinterpret_cast<void*>(at + kHeader);
    ASAN_UNPOISON_MEMORY_REGION(block, size);
    std::memset(block, 0xBE, size);
    return block;
}

__attribute__((no_sanitize("address"))) size_t release(void* block) {
    uintptr_t address = reinterpret_cast<uintptr_t>(block);
    if (address < ring_begin + kHeader || address >= ring_end || (address & (kAlign - 1)) != 0)
        heap_fault("heap_free of a pointer that is no heap block", block);
    Header* header = header_of(address);
    if (header->state == kFreed) heap_fault("heap_free of a block already freed", block);
    if (header->state != kLive) heap_fault("heap_free of a pointer that is no heap block", block);
    header->state = kFreed;
    ASAN_POISON_MEMORY_REGION(block, header->size);
    return header->size;
}

size_t cost_of(size_t size) { return (size ? size : 1) + kBlockOverhead; }

}  // namespace

// A fresh heap forgets the shell's state of the last run; its blocks are freed and stay
// poisoned until the ring comes round to them.
void heap_init(void* arena, size_t size) {
    if (ring_begin == 0) make_ring();
    end_run();
    arena_base = reinterpret_cast<uintptr_t>(arena);
    budget = size;
    in_use = 0;
    reserve = 7 * 1024;
}

void heap_set_end(void*) {}

namespace {

void* allocate(size_t size, size_t keep) {
    size_t cost = size + kBlockOverhead;
    if (cost < size || cost > budget - in_use || budget - in_use - cost < keep) return nullptr;  // also before any heap_init
    void* block = carve(size);
    in_use += cost_of(size);
    return block;
}

}  // namespace

void* heap_alloc(size_t size) { return allocate(size, 0); }

void* heap_alloc_lasting(size_t size) { return allocate(size, reserve); }

void heap_set_reserve(size_t bytes) { reserve = bytes; }

void heap_free(void* block) {
    if (!block) return;
    in_use -= cost_of(release(block));
}

uintptr_t heap_top() { return arena_base + in_use; }

uint32_t heap_bytes_left() { return static_cast<uint32_t>(budget - in_use); }
