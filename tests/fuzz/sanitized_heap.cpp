// The heap of base/heap.h for the fuzzers: every block is its own malloc of the exact size,
// so AddressSanitizer sees a read or write one byte past any shell text, which it cannot
// inside the real heap's single arena.  The arena size given to heap_init becomes a budget,
// so exhausted memory still reaches NOMEM_ABORT as it does on DOS.
#include "base/heap.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "base/text.h"

namespace {

// Each block also pays for a header, roughly as the real heap does.
constexpr size_t kBlockOverhead = 8;

std::unordered_map<void*, size_t>& live_blocks() {
    static std::unordered_map<void*, size_t> blocks;
    return blocks;
}

uintptr_t arena_base = 0;
size_t budget = 0;
size_t in_use = 0;

}  // namespace

// A fresh heap forgets the shell's state of the last input; its blocks go back to malloc.
void heap_init(void* arena, size_t size) {
    for (auto& block : live_blocks()) std::free(block.first);
    live_blocks().clear();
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
    live_blocks()[block] = cost;
    in_use += cost;
    return block;
}

void heap_free(void* block) {
    if (!block) return;
    auto found = live_blocks().find(block);
    if (found == live_blocks().end()) {
        // Not ours, or freed twice: let AddressSanitizer name it.
        std::free(block);
        return;
    }
    in_use -= found->second;
    live_blocks().erase(found);
    std::free(block);
}

uintptr_t heap_top() { return arena_base + in_use; }

uint32_t heap_bytes_left() { return static_cast<uint32_t>(budget - in_use); }
