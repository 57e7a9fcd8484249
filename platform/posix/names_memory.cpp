// Memory for the name tables on the host: pieces from the C library, as many as the names
// need.  KOV_NAMES_MEMORY (bytes) sets a limit, so that tests can run it out as on DOS.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace platform {

namespace {

uint64_t used = 0;

uint64_t limit() {
    static const uint64_t bytes = [] {
        const char* setting = std::getenv("KOV_NAMES_MEMORY");
        return setting && *setting ? std::strtoull(setting, nullptr, 10) : UINT64_MAX;
    }();
    return bytes;
}

}  // namespace

NameRef names_alloc(uint16_t size) {
    if (size == 0 || size > 384 || used + size > limit()) return 0;
    void* piece = std::malloc(size);
    if (!piece) return 0;
    used += size;
    return reinterpret_cast<NameRef>(piece);
}

void names_free(NameRef piece, uint16_t size) {
    if (!piece) return;
    used -= size;
    std::free(reinterpret_cast<void*>(piece));
}

void names_read(NameRef from, void* to, uint16_t length) { std::memcpy(to, reinterpret_cast<const void*>(from), length); }

void names_write(NameRef to, const void* from, uint16_t length) { std::memcpy(reinterpret_cast<void*>(to), from, length); }

// What more there is: the limit, else the memory the system has free.
NamesMemory names_memory() {
    uint64_t more = limit() - used;
    if (limit() == UINT64_MAX) more = uint64_t(sysconf(_SC_AVPHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
    return NamesMemory{static_cast<unsigned long>(used), static_cast<unsigned long>(more)};
}

// Programs have memory of their own here: the names never leave.
bool names_memory_lost() { return false; }

}  // namespace platform
