// What g++ and the C++ language expect of a freestanding runtime: the memory primitives,
// 64-bit division, the pure-virtual trap and the heap-backed operator new.
#include <cstddef>
#include <cstdint>
#include <new>

#include "base/heap.h"
#include "platform/platform.h"

// The string instructions keep g++ from recognising these loops and calling the very
// functions they implement.  ES equals DS throughout the program.
extern "C" void* memcpy(void* destination, const void* source, size_t count) {
    void* result = destination;
    asm volatile("rep movsb" : "+D"(destination), "+S"(source), "+c"(count) : : "memory");
    return result;
}

extern "C" void* memset(void* destination, int value, size_t count) {
    void* result = destination;
    asm volatile("rep stosb" : "+D"(destination), "+c"(count) : "a"(value) : "memory");
    return result;
}

extern "C" void* memmove(void* destination, const void* source, size_t count) {
    if (destination <= source || static_cast<const char*>(source) + count <= destination)
        return memcpy(destination, source, count);
    void* result = destination;
    char* last_destination = static_cast<char*>(destination) + count - 1;
    const char* last_source = static_cast<const char*>(source) + count - 1;
    asm volatile("std\n\trep movsb\n\tcld"
                 : "+D"(last_destination), "+S"(last_source), "+c"(count)
                 :
                 : "memory");
    return result;
}

extern "C" int memcmp(const void* a, const void* b, size_t count) {
    const volatile unsigned char* x = static_cast<const unsigned char*>(a);
    const volatile unsigned char* y = static_cast<const unsigned char*>(b);
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
    return 0;
}

// ---------------------------------------------------------------- 64-bit division

namespace {

// Shift-and-subtract; no 64-bit operator that would call back into these helpers.
uint64_t divide_unsigned(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    if (divisor == 0) {
        // Same as the processor: a division by zero raises interrupt 0.
        volatile uint32_t zero = 0;
        volatile uint32_t trap = 1u / zero;
        (void)trap;
    }
    uint64_t quotient = 0, rest = 0;
    for (int bit = 63; bit >= 0; --bit) {
        rest = (rest << 1) | ((dividend >> bit) & 1);
        if (rest >= divisor) {
            rest -= divisor;
            quotient |= uint64_t(1) << bit;
        }
    }
    if (remainder) *remainder = rest;
    return quotient;
}

uint64_t magnitude(int64_t value) { return value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value); }

}  // namespace

extern "C" uint64_t __udivdi3(uint64_t a, uint64_t b) { return divide_unsigned(a, b, nullptr); }

extern "C" uint64_t __umoddi3(uint64_t a, uint64_t b) {
    uint64_t rest;
    divide_unsigned(a, b, &rest);
    return rest;
}

extern "C" uint64_t __udivmoddi4(uint64_t a, uint64_t b, uint64_t* rest) { return divide_unsigned(a, b, rest); }

extern "C" int64_t __divdi3(int64_t a, int64_t b) {
    uint64_t q = divide_unsigned(magnitude(a), magnitude(b), nullptr);
    return ((a < 0) != (b < 0)) ? -int64_t(q) : int64_t(q);
}

extern "C" int64_t __moddi3(int64_t a, int64_t b) {
    uint64_t rest;
    divide_unsigned(magnitude(a), magnitude(b), &rest);
    return a < 0 ? -int64_t(rest) : int64_t(rest);
}

// ---------------------------------------------------------------- C++ language support

extern "C" void __cxa_pure_virtual() {
    platform::write_stderr("\r\nKOV: pure virtual call\r\n");
    platform::exit_program(255);
}

// The program never returns from kov_main, so destructors of static objects never run.
extern "C" {
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
}

void* operator new(size_t size) { return heap_alloc(size); }
void* operator new[](size_t size) { return heap_alloc(size); }
void operator delete(void* block) noexcept { heap_free(block); }
void operator delete[](void* block) noexcept { heap_free(block); }
void operator delete(void* block, size_t) noexcept { heap_free(block); }
void operator delete[](void* block, size_t) noexcept { heap_free(block); }
