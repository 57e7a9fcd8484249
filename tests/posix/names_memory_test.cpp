// The host's memory for names grows with need: a hundred thousand entries' pieces, each
// kept apart from the others, and given back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

TEST(NamesMemory, HoldsAHundredThousandEntries) {
    constexpr int kEntries = 100000;
    platform::NamesMemory before = platform::names_memory();
    std::vector<platform::NameRef> pieces;
    for (int i = 0; i < kEntries; ++i) {
        std::string text = "N" + std::to_string(i) + " value of sixteen";
        platform::NameRef piece = platform::names_alloc(static_cast<uint16_t>(text.size()));
        ASSERT_NE(piece, 0u) << i;
        platform::names_write(piece, text.data(), static_cast<uint16_t>(text.size()));
        pieces.push_back(piece);
    }
    EXPECT_GE(platform::names_memory().held, before.held + kEntries * 20u);
    for (int i = 0; i < kEntries; i += 997) {
        std::string text = "N" + std::to_string(i) + " value of sixteen";
        std::string back(text.size(), '?');
        platform::names_read(pieces[i], back.data(), static_cast<uint16_t>(back.size()));
        EXPECT_EQ(back, text);
    }
    for (int i = 0; i < kEntries; ++i)
        platform::names_free(pieces[i], static_cast<uint16_t>(("N" + std::to_string(i) + " value of sixteen").size()));
    EXPECT_EQ(platform::names_memory().held, before.held);
    EXPECT_EQ(platform::names_alloc(385), 0u);  // larger than any entry
}

// What names can still have is the memory the system has free, however much that is: no
// 32-bit figure stands in for it on a machine with more than 4 GB free.
TEST(NamesMemory, LeftIsTheSystemsFreeMemoryUncut) {
    double free_bytes = double(sysconf(_SC_AVPHYS_PAGES)) * double(sysconf(_SC_PAGESIZE));
    double left = double(platform::names_memory().left);
    EXPECT_NEAR(left, free_bytes, 256.0 * 1024 * 1024);
}

}  // namespace
