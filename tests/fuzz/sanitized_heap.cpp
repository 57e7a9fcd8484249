// The heap of base/heap.h for the fuzzers: every block is its own malloc of the exact size,
// so AddressSanitizer sees a read or write one byte past any shell text, which it cannot
// inside the real heap's single arena.  The arena size given to heap_init becomes a budget,
// so exhausted memory still reaches NOMEM_ABORT as it does on DOS.
#include "base/heap.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/text.h"

// The sanitizer's own record of a block's size (declared here: g++ ships no header for it).
extern "C" size_t __sanitizer_get_allocated_size(const volatile void* block);

namespace {

// Each block also pays for a header, roughly as the real heap does.
constexpr size_t kBlockOverhead = 8;

// The live blocks, in an open-addressed table that allocates only when it grows: a node
// allocation per block would double the mallocs, and the sanitizer's bookkeeping of every
// malloc is most of the fuzzers' time.  Their sizes come from the sanitizer itself.
class BlockSet {
public:
    // The heap lives as long as the program: what is left at its end is no leak.
    ~BlockSet() {
        clear([](void* block) { std::free(block); });
    }
    void insert(void* block) {
        if ((used_ + 1) * 2 > slots_.size()) grow();
        size_t at = find_slot(block, true);
        if (slots_[at] == nullptr) ++used_;
        slots_[at] = block;
        ++live_;
    }
    // False when the block is not in the set.
    bool erase(void* block) {
        if (slots_.empty()) return false;
        size_t at = find_slot(block, false);
        if (slots_[at] != block) return false;
        slots_[at] = tombstone();
        --live_;
        return true;
    }
    template <class Visit>
    void clear(Visit&& visit) {
        if (used_ == 0) return;
        for (void*& slot : slots_) {
            if (slot != nullptr && slot != tombstone()) visit(slot);
            slot = nullptr;
        }
        used_ = live_ = 0;
    }

private:
    static void* tombstone() { return reinterpret_cast<void*>(uintptr_t{1}); }
    size_t find_slot(void* block, bool for_insert) const {
        size_t mask = slots_.size() - 1;
        size_t at = (reinterpret_cast<uintptr_t>(block) >> 4) * 0x9E3779B97F4A7C15ull & mask;
        size_t reusable = SIZE_MAX;
        while (slots_[at] != nullptr && slots_[at] != block) {
            if (for_insert && slots_[at] == tombstone() && reusable == SIZE_MAX) reusable = at;
            at = (at + 1) & mask;
        }
        return for_insert && slots_[at] == nullptr && reusable != SIZE_MAX ? reusable : at;
    }
    // Room for four times the live blocks; the tombstones go.
    void grow() {
        size_t size = 1024;
        while (size < (live_ + 1) * 4) size *= 2;
        std::vector<void*> old(size, nullptr);
        old.swap(slots_);
        used_ = live_ = 0;
        for (void* slot : old)
            if (slot != nullptr && slot != tombstone()) insert(slot);
    }

    std::vector<void*> slots_;
    size_t used_ = 0;  // slots not empty, tombstones included
    size_t live_ = 0;  // blocks in the set
};

BlockSet& live_blocks() {
    static BlockSet blocks;
    return blocks;
}

size_t cost_of(void* block) { return __sanitizer_get_allocated_size(block) + kBlockOverhead; }

uintptr_t arena_base = 0;
size_t budget = 0;
size_t in_use = 0;

}  // namespace

// Freed blocks stay poisoned until 16 MB more have been freed: a use after free within an
// input, or from one input into the next, is still caught, and the allocator reuses memory it
// has already touched instead of mapping fresh pages for every input (a third of the time of
// a short input with the default 256 MB).  Ten frames of each allocation's stack name the
// culprit as well as thirty and cost a third as much.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16:malloc_context_size=10"; }

// A fresh heap forgets the shell's state of the last input; its blocks go back to malloc.
void heap_init(void* arena, size_t size) {
    live_blocks().clear([](void* block) { std::free(block); });
    arena_base = reinterpret_cast<uintptr_t>(arena);
    budget = size;
    in_use = 0;
}

void heap_set_end(void*) {}

void* heap_alloc(size_t size) {
    size_t cost = size + kBlockOverhead;
    if (cost < size || cost > budget - in_use) return nullptr;
    void* block = std::malloc(size ? size : 1);
    if (!block) return nullptr;
    live_blocks().insert(block);
    in_use += cost_of(block);
    return block;
}

void heap_free(void* block) {
    if (!block) return;
    if (live_blocks().erase(block)) in_use -= cost_of(block);
    // Not ours, or freed twice: either way AddressSanitizer names it.
    std::free(block);
}

uintptr_t heap_top() { return arena_base + in_use; }

uint32_t heap_bytes_left() { return static_cast<uint32_t>(budget - in_use); }
