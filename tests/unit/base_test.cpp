/*
 * Checks the base layer on its own: format checking at compile time, the heap, and bounded text
 * buffers with their copy and compare functions. The format cases are settled while building, the
 * rest when the tests run. Heap calls take no heap argument, so they share one global state, which
 * the fixture points at a new arena before each heap test. Exact block overhead is not assumed:
 * the heap tests compare against a measured starting figure or allow a margin.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/heap.h"
#include "base/text.h"

namespace {

// The compile-time reading of formats, one case a line; a wrong reading stops the build.
static_assert(format_accepts<>("100%% done"));
static_assert(format_accepts<int, int>("%02d:%2d"));
// The uint16_t case holds where int is wider than 16 bits; with a 16-bit int it would promote to
// unsigned.
static_assert(format_accepts<char, uint16_t>("%c%d"));  // both arrive as int
static_assert(format_accepts<unsigned, unsigned long, long>("%x %lx %ld"));
static_assert(format_accepts<char*, const char*>("%s=%s"));
static_assert(!format_accepts<int>("%ld"));
static_assert(!format_accepts<long>("%d"));
static_assert(!format_accepts<int>("%u"));
static_assert(!format_accepts<const char*>("%ls"));
static_assert(!format_accepts<int>("%q"));   // not a conversion of format_text
static_assert(!format_accepts<int>("%d%"));  // a lone % at the end
static_assert(!format_accepts<>("%s"));
// An argument left over without a conversion is refused, just like a conversion without an
// argument.
static_assert(!format_accepts<const char*, int>("%s"));

class Heap : public ::testing::Test {
protected:
    void SetUp() override { heap_init(arena_.data(), arena_.size()); }
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(4096);
};

TEST_F(Heap, ExhaustionIsANullResultAndFreeingGivesTheSpaceBack) {
    uint32_t empty = heap_bytes_left();
    std::vector<void*> blocks;
    while (void* block = heap_alloc(100)) blocks.push_back(block);
    EXPECT_GT(blocks.size(), 20u);
    EXPECT_LT(heap_bytes_left(), 200u);
    // Blocks go back in the order they were taken, so the top can sink only at the last one and
    // must then pass over all the holes below it.
    for (void* block : blocks) heap_free(block);
    EXPECT_EQ(heap_bytes_left(), empty);
}

TEST_F(Heap, TopSinksOnlyWhenTheHighestBlockIsFreed) {
    uint32_t empty = heap_bytes_left();
    void* low = heap_alloc(40);
    void* high = heap_alloc(40);
    uint32_t with_both = heap_bytes_left();
    heap_free(low);
    EXPECT_EQ(heap_bytes_left(), with_both);  // memory freed below the top is not counted
    void* reused = heap_alloc(24);
    // The 24 bytes fit the 40-byte hole, so the address is the same and the top does not move.
    EXPECT_EQ(reused, low);
    heap_free(high);
    heap_free(reused);
    EXPECT_EQ(heap_bytes_left(), empty);
}

TEST_F(Heap, BlocksDoNotOverlapAndKeepTheirBytes) {
    std::vector<std::pair<char*, size_t>> blocks;
    for (size_t size : {1, 7, 33, 100, 3, 250}) {
        char* block = static_cast<char*>(heap_alloc(size));
        ASSERT_NE(block, nullptr);
        // Each block is filled with its own size, so a stray write from a neighbour shows up as a
        // different byte.
        for (size_t i = 0; i < size; ++i) block[i] = static_cast<char>(size);
        blocks.emplace_back(block, size);
    }
    heap_free(blocks[1].first);
    heap_free(blocks[3].first);
    // 90 bytes fit the hole left by the block of 100. Blocks 1 and 3 are freed, so the check below
    // skips them.
    char* middle = static_cast<char*>(heap_alloc(90));
    for (int i = 0; i < 90; ++i) middle[i] = 'm';
    for (size_t b : {0u, 2u, 4u, 5u})
        for (size_t i = 0; i < blocks[b].second; ++i)
            ASSERT_EQ(blocks[b].first[i], static_cast<char>(blocks[b].second)) << b;
}

TEST_F(Heap, EndCanMoveButNotBelowTheTop) {
    void* block = heap_alloc(1000);
    ASSERT_NE(block, nullptr);
    heap_set_end(reinterpret_cast<void*>(heap_top() + 64));
    EXPECT_EQ(heap_bytes_left(), 64u);
    EXPECT_EQ(heap_alloc(100), nullptr);
    // This end lies 500 bytes inside the live block. The count is unsigned, so a plain subtraction
    // would wrap to a huge number instead of giving 0.
    heap_set_end(reinterpret_cast<void*>(heap_top() - 500));
    EXPECT_EQ(heap_bytes_left(), 0u);
}

// Lasting allocations stop short of the reserve; ordinary ones may take it, and a lasting
// one may still reuse a hole below the top.
TEST_F(Heap, LastingAllocationsLeaveTheReserve) {
    heap_set_reserve(1024);
    std::vector<void*> lasting;
    while (void* block = heap_alloc_lasting(100)) lasting.push_back(block);
    ASSERT_GT(lasting.size(), 10u);
    EXPECT_GE(heap_bytes_left(), 1024u);
    EXPECT_LT(heap_bytes_left(), 1024u + 200u);
    // 900 bytes can come only from the reserve, which leaves lasting requests nothing but holes:
    // the one freed next serves the first request, and the second gets null.
    void* line = heap_alloc(900);
    EXPECT_NE(line, nullptr);
    heap_free(lasting[3]);
    EXPECT_NE(heap_alloc_lasting(100), nullptr);
    EXPECT_EQ(heap_alloc_lasting(100), nullptr);
    heap_free(line);
}

TEST_F(Heap, TextCopies) {
    char* copy = heap_text("DIR /W");
    EXPECT_STREQ(copy, "DIR /W");
    char* joined = heap_text_concat("A:", "B");
    EXPECT_STREQ(joined, "A:B");
    char* part = heap_text_n("ABCDEF", 3);
    EXPECT_STREQ(part, "ABC");
}

TEST(Text, BufferNeverWritesPastItsArea) {
    TextBuf<6> buffer;
    EXPECT_TRUE(buffer.append("abc"));
    // Six bytes hold five characters and the ending zero: "de" is kept, "fg" is dropped, and false
    // reports the cut.
    EXPECT_FALSE(buffer.append("defg"));
    EXPECT_STREQ(buffer.c_str(), "abcde");
    EXPECT_EQ(buffer.length(), 5u);
    EXPECT_FALSE(buffer.append('x'));
    buffer.truncate(2);
    EXPECT_STREQ(buffer.c_str(), "ab");
}

// A fresh area is nothing but zero bytes (so areas at file scope cost KOV.COM no stored
// bytes), and every size fills to exactly its capacity from there.
template <size_t N>
void check_fresh_area_fills_to_capacity() {
    alignas(TextBuf<N>) unsigned char raw[sizeof(TextBuf<N>)];
    // Filled with nonzero bytes first, so any zero found later was written by the constructor.
    std::memset(raw, 0xA5, sizeof raw);
    // Without parentheses after the type, the language does not zero the object beforehand, which
    // could hide a member left unset.
    TextBuf<N>* buffer = new (raw) TextBuf<N>;
    // Up to the last byte of the text; what follows is padding.
    size_t used = static_cast<size_t>(reinterpret_cast<unsigned char*>(buffer->data()) - raw) + N;
    ASSERT_LE(used, sizeof raw);
    for (size_t i = 0; i < used; ++i) ASSERT_EQ(raw[i], 0) << "TextBuf<" << N << "> byte " << i;

    std::string expected;
    while (buffer->append('x')) expected += 'x';
    EXPECT_EQ(buffer->length(), N - 1) << "TextBuf<" << N << ">";
    EXPECT_EQ(buffer->c_str(), expected) << "TextBuf<" << N << ">";
    EXPECT_FALSE(buffer->append("y")) << "TextBuf<" << N << ">";
    EXPECT_EQ(buffer->c_str(), expected) << "TextBuf<" << N << ">";

    // Written in place and shortened, then measured again.
    if (N > 2) buffer->data()[1] = 0;
    // sync() measures the text anew after direct writes: with N = 9, the zero at index 1 turns
    // length 8 into 1. Sizes 1 and 2 are left full.
    buffer->sync();
    EXPECT_EQ(buffer->length(), N > 2 ? 1u : N - 1) << "TextBuf<" << N << ">";
    EXPECT_TRUE(buffer->assign("")) << "TextBuf<" << N << ">";
    EXPECT_EQ(buffer->length(), 0u) << "TextBuf<" << N << ">";
    // An object built by placement new is not destroyed automatically.
    buffer->~TextBuf<N>();
}

TEST(Text, FreshBufferIsZeroBytesAndFillsToItsCapacity) {
    // Size 1 has room for the ending zero alone, so even the first append fails.
    check_fresh_area_fills_to_capacity<1>();
    check_fresh_area_fills_to_capacity<2>();
    check_fresh_area_fills_to_capacity<9>();
    check_fresh_area_fills_to_capacity<256>();
}

TEST(Text, NameOrderFoldsAsciiOnlyAndComparesUnsigned) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // "ABC" before "A_B" shows folding to upper case: B (0x42) sorts below the underscore (0x5F),
    // while b (0x62) would sort above it. "\x80" would come before "Z" if compared as signed char.
    const Case cases[] = {
        {"abc", "ABC", 0}, {"9X", "A", -1}, {"ABC", "A_B", -1}, {"AZ", "A_B", -1}, {"Z", "\x80", -1},
        {"AB", "ABC", -1}, {"", "A", -1},   {"\xe9", "\xc9", 1},  // no folding beyond ASCII
    };
    for (const Case& c : cases) {
        int result = text_compare_folded(c.a, c.b);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    }
    EXPECT_EQ(text_compare_folded_n("DIRECTORY", "dir", 3), 0);
}

TEST(Text, CopyCutsAndSays) {
    char small[4];
    EXPECT_FALSE(text_copy(small, "ABCDE", sizeof small));
    EXPECT_STREQ(small, "ABC");
    EXPECT_TRUE(text_copy(small, "AB", sizeof small));
}

}  // namespace
