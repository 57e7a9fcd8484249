/*
 * Checks the command history: storing with SAVCMD, taking back with UNSAVE_CMD and browsing with
 * RECALL_STEP. All three work on the global command_history, whose slots run from the newest entry
 * at 0 to the oldest. There, history_position is the slot being browsed, or -1 when none is, and
 * spare holds the entry last pushed out. The fixture empties this state with INIT_HISTORY before a
 * test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/heap.h"
#include "core/messages.h"
#include "input/history.h"
#include "tests/fake/fake_platform.h"

namespace {

// Empty slots are skipped, so a gap between entries would not show here.
std::vector<std::string> entries() {
    std::vector<std::string> result;
    for (const char* slot : command_history.slots)
        if (slot) result.push_back(slot);
    return result;
}

std::string step(const char* direction) {
    const char* entry = RECALL_STEP(direction);
    return entry ? entry : "(none)";
}

class InputHistory : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        INIT_HISTORY();
    }
    static void fill(int count) {
        for (int i = 1; i <= count; ++i) SAVCMD(("command " + std::to_string(i)).c_str());
    }
};

TEST_F(InputHistory, StartsEmptyAndEnabled) {
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(command_history.spare, nullptr);
    EXPECT_EQ(command_history.history_position, -1);
    EXPECT_EQ(command_history.enabled, 1);
}

TEST_F(InputHistory, DuplicateOfNewestIsSkippedCaseCounts) {
    SAVCMD("dir");
    SAVCMD("dir");
    EXPECT_EQ(entries(), (std::vector<std::string>{"dir"}));
    // A new text is compared with the newest entry alone, so dir is stored again once DIR lies
    // between.
    SAVCMD("DIR");
    SAVCMD("dir");
    EXPECT_EQ(entries(), (std::vector<std::string>{"dir", "DIR", "dir"}));
}

TEST_F(InputHistory, StoredTextIsACopy) {
    char text[] = "type a.txt";
    SAVCMD(text);
    text[0] = 'X';
    EXPECT_EQ(entries(), (std::vector<std::string>{"type a.txt"}));
}

TEST_F(InputHistory, TwentyFirstEntryPushesTheOldestOut) {
    fill(21);
    std::vector<std::string> all = entries();
    ASSERT_EQ(all.size(), 20u);
    EXPECT_EQ(all.front(), "command 21");
    EXPECT_EQ(all.back(), "command 2");
    ASSERT_NE(command_history.spare, nullptr);
    EXPECT_STREQ(command_history.spare, "command 1");
    // One more text moves command 2 into spare, which holds a single entry, and leaves command 3
    // as the oldest.
    SAVCMD("command 22");
    EXPECT_STREQ(command_history.spare, "command 2");
    EXPECT_EQ(entries().back(), "command 3");
}

TEST_F(InputHistory, StoreThenTakeBackRestoresTheSlotsExactly) {
    for (int count : {0, 1, 5, 19, 20, 25}) {
        fake::reset();
        INIT_HISTORY();
        fill(count);
        char* before[kHistorySlots];
        // Pointers are compared as well as texts, so the entries must be moved, not copied. With
        // 25 stored, the slots hold 25 down to 6; the blank text pushes command 6 into spare, and
        // UNSAVE_CMD puts it back in the last slot and leaves spare null.
        for (int i = 0; i < kHistorySlots; ++i) before[i] = command_history.slots[i];
        std::vector<std::string> texts = entries();

        SAVCMD("   ");
        UNSAVE_CMD();

        for (int i = 0; i < kHistorySlots; ++i) EXPECT_EQ(command_history.slots[i], before[i]) << count << " slot " << i;
        EXPECT_EQ(entries(), texts) << count;
        EXPECT_EQ(command_history.spare, nullptr) << count;
    }
}

TEST_F(InputHistory, TakeBackOnEmptyHistoryDoesNothing) {
    UNSAVE_CMD();
    EXPECT_TRUE(entries().empty());
    SAVCMD("a");
    SAVCMD("b");
    UNSAVE_CMD();
    UNSAVE_CMD();
    UNSAVE_CMD();
    EXPECT_TRUE(entries().empty());
}

TEST_F(InputHistory, UpToTheOldestThenDownGivesTheMiddle) {
    SAVCMD("first");
    SAVCMD("second");
    SAVCMD("third");
    EXPECT_EQ(step("R "), "third");
    EXPECT_EQ(step("R "), "second");
    EXPECT_EQ(step("R "), "first");
    EXPECT_EQ(step("R "), "(none)");
    // The failed step leaves the position on the oldest entry, slot 2, so the next F gives slot 1.
    EXPECT_EQ(command_history.history_position, 2);
    EXPECT_EQ(step("F "), "second");
    EXPECT_EQ(step("F "), "third");
    EXPECT_EQ(step("F "), "(none)");
    EXPECT_EQ(command_history.history_position, -1);
    EXPECT_EQ(step("R"), "third");
}

TEST_F(InputHistory, DownBeforeBrowsingGivesNothing) {
    SAVCMD("a");
    EXPECT_EQ(step("F "), "(none)");
    EXPECT_EQ(command_history.history_position, -1);
    // A direction other than R or F gives nothing and leaves the position alone.
    EXPECT_EQ(step("X"), "(none)");
    EXPECT_EQ(command_history.history_position, -1);
}

TEST_F(InputHistory, UpStopsAtTheTwentiethSlot) {
    fill(20);
    for (int i = 20; i >= 1; --i) EXPECT_EQ(step("R "), "command " + std::to_string(i));
    EXPECT_EQ(step("R "), "(none)");
    EXPECT_EQ(command_history.history_position, 19);
}

TEST_F(InputHistory, EveryOfferedTextRestartsBrowsing) {
    SAVCMD("a");
    SAVCMD("b");
    step("R ");
    step("R ");
    SAVCMD("b");  // a duplicate, not stored
    EXPECT_EQ(command_history.history_position, -1);
    EXPECT_EQ(step("R "), "b");
}

TEST_F(InputHistory, DisabledHistoryStoresAndGivesNothing) {
    command_history = CommandHistory{{}, nullptr, -1, 0};
    SAVCMD("dir");
    EXPECT_TRUE(entries().empty());
    command_history.enabled = 1;
    SAVCMD("dir");
    // The entry stored while the history was enabled is still there, but a disabled history does
    // not hand it out.
    command_history.enabled = 0;
    EXPECT_EQ(step("R "), "(none)");
}

TEST_F(InputHistory, ExhaustedHeapStopsTheProgram) {
    fake::reset(2048);
    INIT_HISTORY();
    SET_COLOURS(1);
    // Uses up the small heap so that SAVCMD cannot get memory for its copy. The fake ends the
    // program by throwing ProgramExit, which lets the test look at the status and the screen
    // afterwards.
    while (heap_alloc(16)) {
    }
    try {
        SAVCMD("dir");
        FAIL() << "no stop";
    } catch (const fake::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 255);
    }
    bool named = false;
    for (int r = 1; r <= 25; ++r)
        if (fake::row(r).find("Insufficiant dynamic memory in routine STR_SAVE/SAVCMD") != std::string::npos) named = true;
    EXPECT_TRUE(named);
    EXPECT_TRUE(entries().empty());
}

}  // namespace
