// The fuzzers' heap must stop a run at any touch of a byte that is not a live block: one past
// a text, one before it, a freed block, a block of the last run, a second free.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/heap.h"

namespace {

unsigned char origin;

struct Misuse {
    const char* name;
    void (*act)(char* text);  // text is a heap copy of "abcd", five bytes with its zero
    const char* report;
};

volatile char sink;

const Misuse kMisuses[] = {
    {"one past the end", [](char* text) { sink = text[5]; }, "use-after-poison"},
    {"one before the start", [](char* text) { sink = text[-1]; }, "use-after-poison"},
    {"write past the end", [](char* text) { text[5] = 'x'; }, "use-after-poison"},
    {"read after free", [](char* text) { heap_free(text); sink = text[0]; }, "use-after-poison"},
    {"read after a new heap", [](char* text) { heap_init(&origin, 4096); sink = text[0]; }, "use-after-poison"},
    {"freed twice", [](char* text) { heap_free(text); heap_free(text); }, "block already freed"},
    {"freed after a new heap", [](char* text) { heap_init(&origin, 4096); heap_free(text); }, "block already freed"},
    {"freed inside a block", [](char* text) { heap_free(text + 16); }, "no heap block"},
};

TEST(SanitizedHeap, StopsAtEveryByteThatIsNoLiveBlock) {
    for (const Misuse& misuse : kMisuses) {
        SCOPED_TRACE(misuse.name);
        EXPECT_DEATH(
            {
                heap_init(&origin, 4096);
                char* text = heap_text("abcd");
                misuse.act(text);
            },
            misuse.report);
    }
}

TEST(SanitizedHeap, BlocksAreWholeAndFreshOnesReadAsGarbage) {
    heap_init(&origin, 4096);
    char* text = static_cast<char*>(heap_alloc(7));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(static_cast<unsigned char>(text[i]), 0xBE);
    std::memset(text, 'a', 7);
    heap_free(text);
}

TEST(SanitizedHeap, BudgetEndsInNoMemoryAndFreeGivesItBack) {
    heap_init(&origin, 1000);
    void* big = heap_alloc(900);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(heap_alloc(200), nullptr);
    heap_free(big);
    void* again = heap_alloc(900);
    EXPECT_NE(again, nullptr);
    heap_free(again);
}

// Far more than the ring holds, in runs that free as they go: the ring goes round and a run
// never meets its own blocks.
TEST(SanitizedHeap, RingGoesRoundAcrossManyRuns) {
    for (int run = 0; run < 400; ++run) {
        heap_init(&origin, 640 * 1024);
        char* kept = static_cast<char*>(heap_alloc(100));
        std::memset(kept, 'k', 100);
        for (int i = 0; i < 5000; ++i) heap_free(heap_alloc(64 + i % 64));
        ASSERT_EQ(std::string(kept, 100), std::string(100, 'k')) << "run " << run;
        heap_free(kept);
    }
    heap_init(&origin, 0);
}

}  // namespace
