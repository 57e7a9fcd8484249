/*
 * Exercises SAY, VERIFY, CLEAR and the SHOW options for memory, date and version on a fake machine
 * with a chosen heap size. Commands are called directly or through SHOW_CMD, and the checks read
 * the text and colour of the screen rows afterwards. Output starts on row 2 of a fresh screen and
 * moves down a row per message, so the row numbers in the checks depend on the order of the calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "base/heap.h"
#include "commands/show.h"
#include "commands/small.h"
#include "core/display.h"
#include "commands/show.h"
#include "commands/small.h"
#include "shell/main_loop.h"
#include "shell/start.h"
#include "core/messages.h"
#include "names/name_table.h"
#include "tests/fake/fake_platform.h"

namespace {

class SmallCommands : public ::testing::Test {
protected:
    void SetUp() override { start(640 * 1024); }
    // Tests that need another heap size call this again, which discards the earlier machine. The
    // monochrome flag is cleared before SET_COLOURS because the palette depends on it, and the
    // version text must exist before a banner or SHOW VERSION uses it.
    void start(size_t heap_size) {
        fake::reset(heap_size);
        monochrome = 0;
        SET_COLOURS(1);
        init_version_text();
        verify_on = 0;
    }
};

TEST_F(SmallCommands, SayWritesTheTextAsDataInTheCurrentColour) {
    // Empty text writes nothing but makes 2 the current colour, which SAY then uses.
    PUT_COLORED(2, "");
    EXPECT_EQ(SAY_CMD("100% done %s %d"), 1);
    EXPECT_EQ(fake::row(2), "100% done %s %d");
    EXPECT_EQ(fake::attribute(2, 1), 2);
    // Even with no text SAY goes to a new row, leaving the cursor at its first column.
    SAY_CMD("");
    EXPECT_EQ(fake::row(3), "");
    EXPECT_EQ(platform::console_cursor().row, 3);
    EXPECT_EQ(platform::console_cursor().column, 1);
}

TEST_F(SmallCommands, VerifyToggles) {
    const char* words[] = {"", "OFF", "ON"};
    const char* expected[] = {"KOV-I-VERON, Verify turned on", "KOV-I-VEROFF, Verify turned off",
                              "KOV-I-VERON, Verify turned on"};
    // verify_on starts at 0, so the three calls leave it at 1, 0 and 1, with their messages on
    // rows 2, 3 and 4.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(VERIFY_CMD(words[i]), 1);
        EXPECT_EQ(verify_on, i % 2 == 0 ? 1 : 0) << i;
        EXPECT_EQ(fake::row(i + 2), expected[i]) << i;
        EXPECT_EQ(fake::attribute(i + 2, 1), 13) << i;
    }
}

TEST_F(SmallCommands, CoreFigureInKilobytesRoundsDown) {
    // The kilobyte figure is the byte count shifted right by 10, so 1023 gives 0 and 2047 still
    // gives 1.
    const struct {
        size_t heap;
        std::string shown;
    } cases[] = {
        {1023, "KOV-I-HEAPLFT, 1023 (0K) heap  bytes remaining"},
        {1024, "KOV-I-HEAPLFT, 1024 (1K) heap  bytes remaining"},
        {2047, "KOV-I-HEAPLFT, 2047 (1K) heap  bytes remaining"},
        {655360, "KOV-I-HEAPLFT, 655360 (640K) heap  bytes remaining"},
    };
    for (const auto& c : cases) {
        start(c.heap);
        // A fresh heap must report its full size first, otherwise the expected text below would
        // not apply.
        ASSERT_EQ(heap_bytes_left(), c.heap);
        EXPECT_EQ(SHOW_CORE(""), 1);
        EXPECT_EQ(fake::row(2), c.shown) << c.heap;
        EXPECT_EQ(fake::attribute(2, 1), 13);
    }
}

// The names have memory of their own, and SHOW CORE's second line follows it: what a
// definition takes is held and no longer left, and the heap's line does not move.
TEST_F(SmallCommands, ShowCoreTellsTheNamesMemory) {
    start(100 * 1024);
    reset_name_tables();
    SHOW_CORE("");
    EXPECT_EQ(fake::row(3), "KOV-I-NAMELFT, 102400 (100K) names bytes remaining, 0 (0K) held");
    EXPECT_EQ(fake::attribute(3, 1), 13);
    std::string heap_line = fake::row(2);
    for (int i = 0; i < 100; ++i) NAME_STORE(symbol_table, ("NAME" + std::to_string(i)).c_str(), "a value of 20 bytes.");
    uint32_t held = platform::names_memory().held;
    // A lower bound: the shortest names, such as NAME0, take 5 characters and a terminator, and
    // the value has 20 characters, so 100 entries need at least 2600 bytes.
    EXPECT_GE(held, 100u * (6 + 20));
    // Brings the next output back to rows 2 and 3, where it can be compared with the first.
    fake::machine().screen.clear();
    fake::machine().screen.move_to(0, 0);
    SHOW_CORE("");
    EXPECT_EQ(fake::row(2), heap_line);
    uint32_t left = 102400 - held;
    EXPECT_EQ(fake::row(3), "KOV-I-NAMELFT, " + std::to_string(left) + " (" + std::to_string(left >> 10) +
                                "K) names bytes remaining, " + std::to_string(held) + " (" + std::to_string(held >> 10) +
                                "K) held");
}

TEST_F(SmallCommands, ShowCoreCountsOnlyAboveTheTop) {
    // The order matters: the second block lies above the first and keeps the top up when the first
    // is freed.
    void* low = heap_alloc(4000);
    void* high = heap_alloc(16);
    heap_free(low);
    unsigned long left = heap_bytes_left();
    // Counting the 4000 freed bytes as left would push the figure above this limit, as the block
    // still held is only 16 bytes.
    EXPECT_LT(left, 640ul * 1024 - 4000);  // the freed hole below the top is not counted
    SHOW_CMD("c");
    EXPECT_EQ(fake::row(2), "KOV-I-HEAPLFT, " + std::to_string(left) + " (" + std::to_string(left >> 10) +
                                "K) heap  bytes remaining");
    // Freed only after the figure has been read, since it is what keeps the hole below the top.
    heap_free(high);
}

TEST_F(SmallCommands, DateAndTimeGiveTheSameLine) {
    // The month counts from 0 and the year from 1900, so 2 and 95 mean March 1995; the fifth field
    // from the left is the month.
    fake::machine().calendar = platform::CalendarTime{3, 5, 9, 7, 2, 95, 2, 65, 0};
    const char* options[] = {"D", "T", "DATE", "time"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SHOW_CMD(options[i]), 1);
        EXPECT_EQ(fake::row(i + 2), "KOV-I-TIM, Tuesday March 7, 1995  09:05") << options[i];
        EXPECT_EQ(fake::attribute(i + 2, 1), 13);
    }
}

TEST_F(SmallCommands, VersionIgnoresFurtherWords) {
    SHOW_CMD("VERSION EXTRA");
    SHOW_CMD("v");
    EXPECT_EQ(fake::row(2), "KOV-I-VERSION, V3.5.1QX/BC");
    EXPECT_EQ(fake::row(3), "KOV-I-VERSION, V3.5.1QX/BC");
    EXPECT_EQ(fake::attribute(2, 1), 13);
}

TEST_F(SmallCommands, ShowWithoutAKnownOption) {
    // An empty option is reported as <null>, so the brackets are not left empty.
    SHOW_CMD("");
    SHOW_CMD("XYZ");
    EXPECT_EQ(fake::row(2), "KOV-W-UKO, (<null>) Unknown Show option");
    EXPECT_EQ(fake::row(3), "KOV-W-UKO, (XYZ) Unknown Show option");
}

TEST_F(SmallCommands, ClearLeavesTheRunningBannerAlone) {
    // More lines than the screen has rows, so it is full and has scrolled before the clear.
    for (int r = 0; r < 30; ++r) SAY_CMD("some earlier output");
    EXPECT_EQ(CLEAR_CMD("ignored words"), 1);
    // No banner was written earlier in this test, so this one comes from CLEAR_CMD itself.
    EXPECT_EQ(fake::row(1), "KOV-I-Start, KOV (V3.5.1QX/BC) Running Wednesday July 3, 1991  14:05");
    EXPECT_EQ(fake::attribute(1, 1), 14);
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(fake::row(r), "") << r;
    EXPECT_EQ(platform::console_cursor().row, 2);
}

}  // namespace
