/*
 * Runs the command history's file on the fake platform: a test puts a file in place, calls
 * HISTORY_FILE_START, types lines through READ_KEYBOARD and compares the slots in memory, the
 * file's bytes and the warnings on the screen. The file holds its oldest line first while the
 * slots hold the newest first, so expected lists read in opposite orders. SetUp names the file in
 * the environment, which has to happen before HISTORY_FILE_START.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/display.h"
#include "core/messages.h"
#include "input/editor.h"
#include "input/history.h"
#include "tests/fake/fake_platform.h"
#include "tests/unit/shell_harness.h"

namespace {

const char* const kFile = "C:\\KOV.HIS";
// An extended key arrives as a zero byte and then its scan code. The zero needs the counted
// constructor, because a plain literal would end at it.
const std::string kF8 = std::string(1, '\0') + char(66);

std::string lines(int first, int last, const char* stem = "say ") {
    std::string text;
    for (int i = first; i <= last; ++i) text += stem + std::to_string(i) + "\r\n";
    return text;
}

std::vector<std::string> entries() {
    std::vector<std::string> result;
    for (const char* slot : command_history.slots)
        if (slot) result.push_back(slot);
    return result;
}

class HistoryFile : public ::testing::Test {
protected:
    void SetUp() override {
        reset_for_input();
        // This replaces the whole environment, so a test adds KOVHISTSIZE only after SetUp.
        fake::machine().environment = {"PROMPT=C>", std::string("KOVHIST=") + kFile};
    }

    std::string& file() { return fake::machine().files[kFile]; }

    std::string type_line(const std::string& keys) {
        char line[83] = {};
        fake::type(keys);
        READ_KEYBOARD(line, 83);
        return line;
    }

    int warnings() {
        int count = 0;
        for (int row = 1; row <= 25; ++row)
            if (fake::row(row).rfind("KOV-W-HISTFILE, History file C:\\KOV.HIS not used from now on", 0) == 0) ++count;
        return count;
    }
};

TEST_F(HistoryFile, FillsTheHistoryWithTheNewestLines) {
    fake::add_file(kFile, lines(1, 25));
    HISTORY_FILE_START();
    std::vector<std::string> held = entries();
    ASSERT_EQ(held.size(), 20u);
    EXPECT_EQ(held.front(), "say 25");
    EXPECT_EQ(held.back(), "say 6");
    EXPECT_EQ(file(), lines(1, 25));  // within KOVHISTSIZE: left as it is
    EXPECT_EQ(warnings(), 0);
}

TEST_F(HistoryFile, LinesTheLineCannotHoldArePassedOverWhole) {
    fake::machine().refused_file_byte = 0x01;
    // 82 characters fit and 83 do not. The lines with byte 01h or a zero byte and the empty line
    // are left out too, which leaves three.
    fake::add_file(kFile, "say 1\r\n" + std::string(83, 'x') + "\r\nsay \x01 refused\r\nzero" + std::string(1, '\0') +
                              "byte\r\n\r\n" + std::string(82, 'y') + "\r\nsay 2\r\n");
    HISTORY_FILE_START();
    EXPECT_EQ(entries(), (std::vector<std::string>{"say 2", std::string(82, 'y'), "say 1"}));
    EXPECT_EQ(warnings(), 0);
}

TEST_F(HistoryFile, IsCutToItsNewestLinesThroughANewFile) {
    struct Case {
        const char* size;
        int first;
    } cases[] = {{"KOVHISTSIZE=5", 26}, {"KOVHISTSIZE=x", 1}, {"KOVHISTSIZE=0", 1}};
    for (const Case& c : cases) {
        SetUp();
        fake::machine().environment.push_back(c.size);
        fake::add_file(kFile, lines(1, 30));
        HISTORY_FILE_START();
        EXPECT_EQ(file(), lines(c.first, 30)) << c.size;
        EXPECT_EQ(fake::machine().files.count("C:\\KOV.HI$"), 0u) << c.size;
        // A first line of 26 leaves 31 - 26 = 5 entries; a first line of 1 gives 30, held to the
        // 20 slots.
        EXPECT_EQ(entries().size(), std::min(20u, 31u - c.first)) << c.size;
    }
    // Without KOVHISTSIZE, 500 lines are kept.
    SetUp();
    fake::add_file(kFile, lines(1, 510));
    HISTORY_FILE_START();
    EXPECT_EQ(file(), lines(11, 510));
}

TEST_F(HistoryFile, EveryLineEnteredIsAddedAtOnce) {
    HISTORY_FILE_START();  // no file yet: no warning, the first line makes it
    EXPECT_EQ(type_line("dir\r"), "dir");
    EXPECT_EQ(file(), "dir\r\n");
    // A blank line is not written, but the repeated dir is, hence two appends for three lines.
    type_line("   \r");
    type_line("dir\r");
    EXPECT_EQ(file(), "dir\r\ndir\r\n");
    EXPECT_EQ(fake::machine().appends, 2);
    EXPECT_EQ(warnings(), 0);
}

TEST_F(HistoryFile, AFileThatCannotBeUsedWarnsOnce) {
    fake::add_file(kFile, lines(1, 3));
    fake::machine().read_only.insert(kFile);
    HISTORY_FILE_START();
    EXPECT_EQ(entries().size(), 3u);
    type_line("say a\r");
    type_line("say b\r");
    EXPECT_EQ(warnings(), 1);
    EXPECT_EQ(file(), lines(1, 3));
    EXPECT_EQ(command_history.slots[0], std::string("say b"));

    SetUp();
    fake::add_file(kFile, lines(1, 3));
    fake::machine().failing_reads[kFile] = 4;
    HISTORY_FILE_START();
    type_line("say a\r");
    EXPECT_EQ(warnings(), 1);
    // After the failed read none of the file's lines are in the history, yet typed lines still
    // enter it.
    EXPECT_EQ(entries(), std::vector<std::string>{"say a"});
}

TEST_F(HistoryFile, SearchGoesOnIntoTheFilesOlderLines) {
    // The 20 dir lines fill the slots, so the say lines can be found only in the file.
    fake::add_file(kFile, "say old\r\nsay older\r\nsay old\r\n" + lines(1, 20, "dir "));
    HISTORY_FILE_START();
    EXPECT_EQ(type_line("say" + kF8 + "\r"), "say old");
    EXPECT_EQ(type_line("say" + kF8 + kF8 + "\r"), "say older");
    // Memory first, then the file; a text in memory is not brought from the file again.
    EXPECT_EQ(type_line("dir 2" + kF8 + kF8 + kF8 + "\r"), "dir 2");
    EXPECT_EQ(fake::machine().bells, 1);
}

}  // namespace
