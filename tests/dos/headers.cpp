// The freestanding headers the shell may include, and what it uses of them, in real mode.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <climits>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

static_assert(sizeof(void*) == 4 && sizeof(size_t) == 4 && sizeof(int) == 4, "g++ -m16 is a 32-bit model");
static_assert(CHAR_BIT == 8 && INT16_MAX == 32767, "");
static_assert(std::numeric_limits<uint16_t>::max() == 0xffff, "");
static_assert(std::is_same<std::make_unsigned<int32_t>::type, uint32_t>::value, "");

struct Pair {
    int first;
    long second;
};

// count must equal the number of int arguments that follow. The swap exchanges equal values, so
// the result is the sum plus the offset of second: header_check_sum(2, 3, 4) gives 7 + 4 = 11.
int header_check_sum(int count, ...) {
    va_list arguments;
    va_start(arguments, count);
    int sum = 0;
    for (int i = 0; i < count; ++i) sum += va_arg(arguments, int);
    va_end(arguments);
    // Placement new builds the Pair on the stack, without a heap; the bytes need Pair's alignment
    // for that.
    alignas(Pair) unsigned char storage[sizeof(Pair)];
    Pair* pair = new (storage) Pair{sum, 0};
    int moved = std::move(pair->first);
    std::swap(pair->first, moved);
    return pair->first + int(offsetof(Pair, second));
}
