#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/heap.h"
#include "core/display.h"
#include "core/messages.h"
#include "input/acquisition.h"
#include "input/editor.h"
#include "input/history.h"
#include "tests/fake/fake_platform.h"
#include "tests/unit/shell_harness.h"

namespace {

std::string ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }
const std::string kHome = ext(71), kUp = ext(72), kLeft = ext(75), kRight = ext(77), kEnd = ext(79),
                  kDown = ext(80), kIns = ext(82), kDel = ext(83), kPgUp = ext(73), kF1 = ext(59);
// What only a terminal gives.
const std::string kRefused = ext(platform::key_refused), kLeftOut = ext(platform::key_character_refused),
                  kDiscard = ext(platform::key_discard_line);
const char* const kCharactersLeftOut =
    "KOV-W-CHLEFT, Characters left out of the line; Enter again runs it as shown";
std::string paste(const std::string& text) {
    return ext(platform::key_paste_start) + text + ext(platform::key_paste_end);
}

class InputEditor : public ::testing::Test {
protected:
    void SetUp() override {
        reset_for_input();
        fake::machine().environment = {"PROMPT=C>"};
    }

    // Runs one edit with the keys; a trailing Enter guards against a script that runs dry.
    int32_t edit(const std::string& keys, const std::string& preload = "", bool use_preload = false) {
        std::memset(line, 0, sizeof line);
        std::strcpy(line, preload.c_str());
        fake::type(keys + "\r");
        // The limit of 82 leaves room for the terminator in the 83-byte buffer. The last argument
        // chooses between a prompt on a new row and a redraw, on the cursor's row, of the text
        // already in the line.
        return EDIT_LINE("C>", line, 82, use_preload ? 1 : 0);
    }

    // READ_KEYBOARD prompts again after an empty line, so a script that enters nothing would run
    // out of keys. The added zz ends such a run: a result of "zz" means that the scripted Enter
    // found an empty line. Otherwise these last keys stay unread.
    std::string read_keyboard(const std::string& keys) {
        std::memset(line, 0, sizeof line);
        fake::type(keys + "zz\r");
        READ_KEYBOARD(line, 83);
        return line;
    }

    static int cursor_column() { return platform::console_cursor().column; }
    static int cursor_row() { return platform::console_cursor().row; }

    char line[83];
};

struct EditCase {
    std::string keys;
    std::string line;
    size_t cursor;  // index in the line when the edit ends
};

TEST_F(InputEditor, KeysEditTheLineAndTheScreen) {
    const EditCase cases[] = {
        {"abc", "abc", 3},
        {"abc" + kHome + "X", "Xabc", 1},
        {"abc" + kLeft + kLeft + "X", "aXbc", 2},
        {"abc" + kHome + kRight + "X", "aXbc", 2},
        {"abc" + kHome + kEnd + "X", "abcX", 4},
        {"abc" + kLeft + "\b", "ac", 1},
        {"abc\b\b", "a", 1},
        {"abcd" + kHome + kRight + "\b", "bcd", 0},
        {"abc" + kIns + kHome + "X", "Xbc", 1},
        {"abc" + kIns + "\b\bX", "aXc", 2},
        {"abc" + kIns + kEnd + "de", "abcde", 5},
        {"abc" + kIns + kIns + kHome + "X", "Xabc", 1},
        {"abc" + kHome + kDel + kF1 + ext(60) + ext(74), "abc", 0},
        {kLeft + kRight + "\bab", "ab", 2},
    };
    for (const EditCase& c : cases) {
        SetUp();
        EXPECT_EQ(edit(c.keys), 0);
        EXPECT_EQ(std::string(line), c.line) << c.keys;
        EXPECT_EQ(fake::row(2), "KOV$C>" + c.line) << c.keys;
        EXPECT_EQ(cursor_row(), 2) << c.keys;
        EXPECT_EQ(cursor_column(), 7 + static_cast<int>(c.cursor)) << c.keys;
        EXPECT_EQ(fake::machine().keys_read, fake::machine().keys.size()) << c.keys;
    }
}

TEST_F(InputEditor, ControlCharactersAreStoredLikeLetters) {
    EXPECT_EQ(edit(std::string("a\tb\x1b\x03\x01")), 0);
    EXPECT_EQ(std::string(line), "a\tb\x1b\x03\x01");
}

// The screen shows what the line holds: control characters as their glyphs, never as
// console controls (7 does not ring, 10 does not move down), wherever they are redrawn.
TEST_F(InputEditor, ControlCharactersShowAsTheirGlyphs) {
    // Some literals are split because a hex escape takes in all hex digits that follow: \x07c in
    // one piece would be the single character 0x7c.
    const EditCase cases[] = {
        {"ab\x07" "c" + kLeft + "X", "ab\x07Xc", 4},
        {"a\x0a\x0b" "b" + kHome + "Z", "Za\x0a\x0b" "b", 1},
        {"a\x0a" "b" + kLeft + "\b", "ab", 1},
        {"\x1b\x1a\x07\x07" + kLeft + kLeft + kIns + "\x0c", "\x1b\x1a\x0c\x07", 3},
        {"\x01\x02\x7f\x0e\x1f", "\x01\x02\x7f\x0e\x1f", 5},
    };
    for (const EditCase& c : cases) {
        SetUp();
        EXPECT_EQ(edit(c.keys), 0);
        EXPECT_EQ(std::string(line), c.line) << testing::PrintToString(c.keys);
        EXPECT_EQ(fake::row(2), "KOV$C>" + c.line) << testing::PrintToString(c.keys);
        EXPECT_EQ(fake::row(3), "") << testing::PrintToString(c.keys);
        EXPECT_EQ(cursor_row(), 2) << testing::PrintToString(c.keys);
        EXPECT_EQ(cursor_column(), 7 + static_cast<int>(c.cursor)) << testing::PrintToString(c.keys);
        EXPECT_EQ(fake::machine().bells, 0) << testing::PrintToString(c.keys);
    }
    // A recalled line shows its glyphs too.
    SetUp();
    // A preloaded line is drawn on the cursor's row, here row 1, not on a new one.
    edit("", "a\x07\x0a" "b", true);
    EXPECT_EQ(fake::row(1), "KOV$C>a\x07\x0a" "b");
    EXPECT_EQ(fake::machine().bells, 0);
}

struct BellCase {
    std::string keys;
    int bells;
};

TEST_F(InputEditor, BellAtTheEdges) {
    // A key that cannot move or delete anything rings. After one letter, three Lefts ring twice,
    // since the first still moves. Backspace at the start rings in overwrite mode too.
    const BellCase cases[] = {
        {kLeft, 1},
        {"\b", 1},
        {kRight, 1},
        {"ab" + kRight, 1},
        {"ab" + kLeft + kRight + kRight, 1},
        {"a" + kLeft + kLeft + kLeft, 2},
        {kIns + "\b", 1},
        {"ab" + kHome + kEnd + kLeft, 0},
        {std::string("a\x07"), 0},  // a typed character 7 is a glyph, not the bell
        {"a" + kRefused + "b" + kRefused, 2},
    };
    for (const BellCase& c : cases) {
        SetUp();
        edit(c.keys);
        EXPECT_EQ(fake::machine().bells, c.bells) << c.keys.size() << " keys";
    }
}

TEST_F(InputEditor, InsToggledTwiceGivesBlockThenUnderline) {
    // The fixture starts in insert mode, so the first Ins switches to overwriting.
    edit(kIns + "ab");
    EXPECT_EQ(insert_mode, 0);
    EXPECT_EQ(fake::machine().cursor_shape, platform::CursorShape::block);
    // The mode lasts into the next line.
    edit("x" + kHome + "y");
    EXPECT_EQ(std::string(line), "y");
    EXPECT_EQ(fake::machine().cursor_shape, platform::CursorShape::block);
    edit(kIns + "x" + kHome + "y");
    EXPECT_EQ(insert_mode, 1);
    EXPECT_EQ(fake::machine().cursor_shape, platform::CursorShape::underline);
    EXPECT_EQ(std::string(line), "yx");
}

// Only Enter ends a line: at the limit a character rings the bell and is not stored.
// Keys the full line could not take are never lost unseen: the Enter after them says so
// and shows the line again, and only the next Enter runs it as it stands.
TEST_F(InputEditor, FullLineRingsAndWaitsForEnter) {
    EXPECT_EQ(edit(std::string(81, 'a') + "bcd\r"), 0);
    EXPECT_EQ(std::string(line), std::string(81, 'a') + "b");
    EXPECT_EQ(fake::machine().keys_read, 86u);  // every key and both Enters
    EXPECT_EQ(fake::machine().bells, 2);
    EXPECT_EQ(fake::row(4), "KOV-W-CHLEFT, Characters left out of the line; Enter again runs it as shown");
    EXPECT_EQ(fake::row(5) + fake::row(6), "KOV$C>" + std::string(81, 'a') + "b");

    SetUp();
    edit(std::string(81, 'a'));
    EXPECT_EQ(std::string(line), std::string(81, 'a'));
    EXPECT_EQ(fake::machine().bells, 0);

    // Insert mode in the middle of a full line: refused too; overwrite mode: replaced.
    SetUp();
    edit(std::string(82, 'a') + kHome + "x\r");
    EXPECT_EQ(std::string(line), std::string(82, 'a'));
    EXPECT_EQ(fake::machine().bells, 1);
    EXPECT_NE(find_row(kCharactersLeftOut), 0);
    SetUp();
    edit(std::string(82, 'a') + kHome + kIns + "x");
    EXPECT_EQ(std::string(line), "x" + std::string(81, 'a'));
    EXPECT_EQ(fake::machine().bells, 0);
}

TEST_F(InputEditor, FullRecalledLineWaitsForEnterToo) {
    const std::string full(82, 'r');
    struct Case {
        std::string keys;
        std::string line;
        int bells;
    };
    const Case cases[] = {
        {kHome + kEnd + kLeft + kRight + kF1 + kDel, full, 0},
        {"x", full, 1},
        {"\t", full, 1},
        {"\b" "x", full.substr(1) + "x", 0},
        {kIns + "x", full, 1},
        {kIns + kHome + "x", "x" + full.substr(1), 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // A key the line refused holds the first Enter back.
        std::string enters = c.bells ? "\r" : "";
        EXPECT_EQ(edit(c.keys + enters, full, true), 0);
        EXPECT_EQ(std::string(line), c.line) << testing::PrintToString(c.keys);
        EXPECT_EQ(find_row(kCharactersLeftOut) != 0, c.bells != 0) << testing::PrintToString(c.keys);
        EXPECT_EQ(fake::machine().keys_read, c.keys.size() + enters.size() + 1) << testing::PrintToString(c.keys);
        EXPECT_EQ(fake::machine().bells, c.bells) << testing::PrintToString(c.keys);
    }
}

// A typed character the line could not hold rang the bell; the next Enter says that
// characters are missing and shows the line again, and the Enter after it runs the line.
TEST_F(InputEditor, EnterAfterLeftOutCharactersWarnsAndKeepsTheLine) {
    // The first Enter brings the warning, so the second batch edits the line shown again:
    // Backspace removes x, y takes its place, and the next Enter runs ls /y.
    fake::type("ls " + kLeftOut + kLeftOut + "/x\r");
    fake::type("\b" "y\r");
    READ_KEYBOARD(line, 83);
    EXPECT_EQ(std::string(line), "ls /y");
    EXPECT_EQ(fake::machine().bells, 2);
    EXPECT_EQ(fake::row(2), "KOV$C>ls /x");
    EXPECT_EQ(fake::row(3), "KOV-W-CHLEFT, Characters left out of the line; Enter again runs it as shown");
    EXPECT_EQ(fake::attribute(3, 1) & 0x0F, message_colour(Msg::CHLEFT));
    EXPECT_EQ(fake::row(4), "KOV$C>ls /y");
    EXPECT_STREQ(command_history.slots[0], "ls /y");
    EXPECT_EQ(command_history.slots[1], nullptr);

    // A line from the history replaces the one that lacked characters: it runs at once.
    SetUp();
    SAVCMD("dir");
    EXPECT_EQ(read_keyboard("a" + kLeftOut + kUp + "\r"), "dir");
    // The letter, kLeftOut, kUp and Enter are 1 + 2 + 2 + 1 characters, so six reads mean that the
    // first Enter ran the line.
    EXPECT_EQ(fake::machine().keys_read, 6u);
}

// The terminal's interrupt key drops the line: it stays on the screen, a fresh prompt
// follows, and nothing is kept.
TEST_F(InputEditor, DiscardedLineLeavesNothingBehind) {
    EXPECT_EQ(read_keyboard("abc" + kHome + kDiscard + "def\r"), "def");
    EXPECT_EQ(fake::row(2), "KOV$C>abc");
    EXPECT_EQ(fake::row(3), "KOV$C>def");
    EXPECT_STREQ(command_history.slots[0], "def");
    EXPECT_EQ(command_history.slots[1], nullptr);
}

TEST_F(InputEditor, PasteIsTakenWholeOrRefusedWhole) {
    struct Case {
        std::string keys;
        std::string line;
        int bells;
    };
    const Case cases[] = {
        {paste("echo hi"), "echo hi", 0},
        {"ab" + kLeft + paste("XYZ"), "aXYZb", 0},
        {std::string(80, 'a') + paste("bc"), std::string(80, 'a') + "bc", 0},
        {std::string(80, 'a') + paste("bcd"), std::string(80, 'a'), 1},
        {std::string(80, 'a') + kHome + paste("bcd"), std::string(80, 'a'), 1},
        {std::string(80, 'a') + kHome + kIns + paste("bcd"), "bcd" + std::string(77, 'a'), 0},
        {paste(std::string(300, 'p')), "", 1},
        {paste("a\x07" "b"), "a\x07" "b", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        // A paste refused whole holds the first Enter back, as refused keys do.
        std::string enters = c.bells ? "\r" : "";
        EXPECT_EQ(edit(c.keys + enters), 0);
        EXPECT_EQ(std::string(line), c.line) << testing::PrintToString(c.keys);
        std::string shown = fake::row(2);
        if (shown.size() == 80) shown += fake::row(3);
        EXPECT_EQ(shown, "KOV$C>" + c.line) << testing::PrintToString(c.keys);
        EXPECT_EQ(fake::machine().bells, c.bells) << testing::PrintToString(c.keys);
        EXPECT_EQ(find_row(kCharactersLeftOut) != 0, c.bells != 0) << testing::PrintToString(c.keys);
        EXPECT_EQ(fake::machine().keys_read, c.keys.size() + enters.size() + 1) << testing::PrintToString(c.keys);
    }
}

TEST_F(InputEditor, UpAndDownReturnTheirCodes) {
    // The typed text is replaced by the key's scan code as a single character: 72 is H and 80 is
    // P.
    EXPECT_EQ(edit("abc" + kUp), 1);
    EXPECT_EQ(std::string(line), "H");
    SetUp();
    EXPECT_EQ(edit("abc" + kDown), 1);
    EXPECT_EQ(std::string(line), "P");
}

TEST_F(InputEditor, PreloadedLineIsRedrawnOnItsOwnRow) {
    GOTO_POS(5, 1);
    // The old text is longer than the new line, so the redraw has to start at column 1 and blank
    // the rest of the row.
    con_write("KOV$C>a much longer line that was here");
    GOTO_POS(5, 20);
    edit("", "dir", true);
    EXPECT_EQ(fake::row(5), "KOV$C>dir");
    EXPECT_EQ(cursor_row(), 5);
    EXPECT_EQ(cursor_column(), 10);
    EXPECT_EQ(fake::row(6), "");
}

TEST_F(InputEditor, TagInCurrentColourPromptAndTextInTheirRoles) {
    // A colour unlike the 15 of the prompt and the 2 of the text, so that the three parts can be
    // told apart.
    current_colour = 13;
    edit("ab", "", false);
    EXPECT_EQ(fake::row(2), "KOV$C>ab");
    for (int column = 1; column <= 4; ++column) EXPECT_EQ(fake::attribute(2, column) & 0x0F, 13) << column;
    for (int column = 5; column <= 6; ++column) EXPECT_EQ(fake::attribute(2, column) & 0x0F, 15) << column;
    for (int column = 7; column <= 8; ++column) EXPECT_EQ(fake::attribute(2, column) & 0x0F, 2) << column;
    EXPECT_EQ(current_colour, 2);
}

TEST_F(InputEditor, LineRunningPastTheRightEdgeKeepsItsPositions) {
    // Tag and prompt fill 74 cells and leave six for the line on row 2. Of the 21 characters after
    // the insert, 15 are on row 3, so End puts the cursor in column 16.
    const std::string prompt(70, 'p');
    std::memset(line, 0, sizeof line);
    fake::type(std::string(20, 'a') + kHome);
    fake::type("X" + kEnd + "\r");
    EDIT_LINE(prompt.c_str(), line, 82, 0);
    EXPECT_EQ(std::string(line), "X" + std::string(20, 'a'));
    EXPECT_EQ(fake::row(2), "KOV$" + prompt + "X" + std::string(5, 'a'));
    EXPECT_EQ(fake::row(3), std::string(15, 'a'));
    EXPECT_EQ(cursor_row(), 3);
    EXPECT_EQ(cursor_column(), 16);
}

TEST_F(InputEditor, LineWrappingOnTheBottomRowFollowsTheScroll) {
    const std::string prompt(70, 'p');
    // The prompt goes on the next row, 25, the last of the screen, so the wrap scrolls it up to
    // row 24.
    GOTO_POS(24, 1);
    std::memset(line, 0, sizeof line);
    // Home lands on the line's first cell, one row up since the scroll; Enter then leaves
    // the cursor on the line's last character, so that output begins below the line.
    fake::type(std::string(20, 'a') + kHome + "b\r");
    EDIT_LINE(prompt.c_str(), line, 82, 0);
    EXPECT_EQ(fake::row(24), "KOV$" + prompt + "b" + std::string(5, 'a'));
    EXPECT_EQ(fake::row(25), std::string(15, 'a'));
    EXPECT_EQ(cursor_row(), 25);
    EXPECT_EQ(cursor_column(), 15);
}

// Where Enter leaves the cursor: on the line's last character when the line wrapped below
// the cursor's row, else where it was.  The line starts at row 2, column 7.
TEST_F(InputEditor, EnterLeavesTheCursorOnTheLinesLastRow) {
    struct Case {
        std::string keys;
        int row, column;
    };
    const std::string wrapping(80, 'w');  // 74 cells on row 2, 6 on row 3
    // The 80 characters end in row 3, column 6. From the first two cells, on row 2, Enter goes to
    // that last character; after plain typing or two Lefts the cursor is on row 3 already and
    // stays in column 7 or 5.
    const Case cases[] = {
        {"abc" + kHome, 2, 7},
        {"abc" + kLeft, 2, 9},
        {wrapping, 3, 7},
        {wrapping + kHome, 3, 6},
        {wrapping + kHome + kRight, 3, 6},
        {wrapping + kLeft + kLeft, 3, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        SetUp();
        edit(c.keys);
        EXPECT_EQ(cursor_row(), c.row);
        EXPECT_EQ(cursor_column(), c.column);
    }
}

// The line folds where the screen does, whatever its width: cursor moves across the fold
// and a character inserted before it land on the cells the text was drawn on.
TEST_F(InputEditor, LineFoldsAtTheScreensWidth) {
    struct Case {
        int columns;
        size_t prompt_length;
    };
    // A line holds at most 82 characters, so the wide screens get long prompts to bring the fold
    // within reach: 120 columns less 64 leave 56 cells on row 2, and 250 less 234 leave 16.
    const Case cases[] = {{40, 2}, {70, 2}, {120, 60}, {250, 230}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.columns);
        const std::string prompt(c.prompt_length, 'p');
        const int start = static_cast<int>(4 + c.prompt_length + 1);    // the line's first column
        const size_t first = static_cast<size_t>(c.columns - start + 1);  // cells of the line on row 2
        const std::string typed(first + 4, 'a');
        struct Step {
            std::string keys;
            std::string row2, row3;
            int row, column;  // the cursor after Enter
        };
        // Five Lefts from index first + 4 reach first - 1, the last cell of row 2, so X lands
        // there and the cursor goes on to row 3, column 1. Y at the start then pushes X over the
        // fold, and Enter moves the cursor down to the last character, in column 6.
        const Step steps[] = {
            {typed + kLeft + kLeft + kLeft + kLeft + kLeft + "X", std::string(first - 1, 'a') + "X", "aaaaa", 3, 1},
            {typed + kLeft + kLeft + kLeft + kLeft + kLeft + "X" + kHome + "Y", "Y" + std::string(first - 1, 'a'),
             "Xaaaaa", 3, 6},
            {typed + kHome + kEnd + "Z", std::string(first, 'a'), "aaaaZ", 3, 6},
        };
        for (const Step& step : steps) {
            SetUp();
            fake::machine().screen.resize(25, c.columns);
            std::memset(line, 0, sizeof line);
            fake::type(step.keys + "\r");
            ASSERT_EQ(EDIT_LINE(prompt.c_str(), line, 82, 0), 0);
            EXPECT_EQ(fake::row(2), "KOV$" + prompt + step.row2);
            EXPECT_EQ(fake::row(3), step.row3);
            EXPECT_EQ(fake::row(4), "");
            EXPECT_EQ(cursor_row(), step.row);
            EXPECT_EQ(cursor_column(), step.column);
        }
    }
}

// A resize while a line is typed: the line is shown again whole on a row of its own, folded
// at the new width, and editing goes on in the right cells, also when the window lost the
// rows under the line.
TEST_F(InputEditor, LineIsShownAgainAfterTheWindowChangesItsSize) {
    struct Case {
        int rows_after;
        uint8_t row_before;  // the cursor's row before the line starts
    };
    // In the second case the line starts below row 20 and the window shrinks to 10 rows, so its
    // row no longer exists.
    const Case cases[] = {{25, 1}, {10, 20}};
    const std::string typed(60, 'b');
    const std::string resized = ext(platform::key_window_resized);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows_after);
        SetUp();
        fake::machine().screen.resize(25, 120);
        GOTO_POS(c.row_before, 1);
        fake::machine().resize_before_key = typed.size();
        fake::machine().resize_rows = c.rows_after;
        fake::machine().resize_columns = 40;
        ASSERT_EQ(edit(typed + resized + "XY" + kLeft + "q"), 0);
        EXPECT_EQ(std::string(line), typed + "XqY");
        // The row depends on where the line was shown again, so the checks go by the cursor. At 40
        // columns the upper row takes 34 of the 60 letters and the lower one 26.
        int row = cursor_row();
        ASSERT_GE(row, 2);
        EXPECT_EQ(fake::row(row - 1), "KOV$C>" + std::string(34, 'b'));
        EXPECT_EQ(fake::row(row), std::string(26, 'b') + "XqY");
        EXPECT_LE(row, c.rows_after);
    }
}

TEST_F(InputEditor, EnteredLineGoesIntoTheHistory) {
    EXPECT_EQ(read_keyboard("dir\r"), "dir");
    ASSERT_NE(command_history.slots[0], nullptr);
    EXPECT_STREQ(command_history.slots[0], "dir");
    EXPECT_EQ(command_history.slots[1], nullptr);
}

TEST_F(InputEditor, EnterOnAnEmptyLineShowsAFreshPrompt) {
    // Two empty Enters use up rows 2 and 3. Slot 1 stays free because empty lines are not saved.
    EXPECT_EQ(read_keyboard("\r\r"), "zz");
    EXPECT_EQ(fake::row(2), "KOV$C>");
    EXPECT_EQ(fake::row(3), "KOV$C>");
    EXPECT_EQ(fake::row(4), "KOV$C>zz");
    EXPECT_EQ(command_history.slots[1], nullptr);
}

// From the newest, the entries are ls, long command and cd. A fourth Up rings and stays on cd, so
// a Down after it gives long command. Down before browsing or past the newest entry gives an empty
// line without a bell. Typing after a recall goes on at the end of the entry.
TEST_F(InputEditor, BrowsingTheHistory) {
    struct Case {
        std::string keys, result;
        int bells;
    } cases[] = {
        {kUp + "\r", "ls", 0},
        {kUp + kUp + "\r", "long command", 0},
        {kUp + kUp + kDown + "\r", "ls", 0},
        {kUp + kUp + kUp + kUp + "\r", "cd", 1},
        {kUp + kUp + kUp + kUp + kDown + "\r", "long command", 1},
        {"typed" + kUp + "\r", "ls", 0},
        {kDown + "x\r", "x", 0},
        {kUp + kDown + "x\r", "x", 0},
        {kUp + kUp + "!\r", "long command!", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        SAVCMD("cd");
        SAVCMD("long command");
        SAVCMD("ls");
        EXPECT_EQ(read_keyboard(c.keys), c.result) << c.result;
        EXPECT_EQ(fake::machine().bells, c.bells) << c.result;
        EXPECT_STREQ(command_history.slots[0], c.result.c_str()) << c.result;
    }
}

// F8 brings the next older entry that begins with the text before the cursor, which stays
// where it is; PgUp and PgDn go to the ends of the history.
TEST_F(InputEditor, SearchingTheHistory) {
    const std::string kF8 = ext(66), kPgDn = ext(81);
    struct Case {
        std::string keys, result;
        int bells;
        bool case_sensitive;
    } cases[] = {
        {"d" + kF8 + "\r", "dir b", 0, false},
        {"d" + kF8 + kF8 + "\r", "dir a", 0, false},
        {"d" + kF8 + kF8 + kF8 + "\r", "dir a", 1, false},
        {"d" + kF8 + "X\r", "dXir b", 0, false},
        {"dir a" + kF8 + "\r", "dir a", 0, false},
        {"D" + kF8 + "\r", "dir b", 0, false},
        {"D" + kF8 + "\r", "D", 1, true},
        {"z" + kF8 + "\r", "z", 1, false},
        {kF8 + "\r", "say hi", 0, false},
        {"d" + kF8 + kUp + "\r", "cd x", 0, false},
        {"d" + kF8 + kLeft + kRight + kF8 + "\r", "dir b", 0, false},
        {kPgUp + "\r", "dir a", 0, false},
        {kPgUp + kDown + "\r", "cd x", 0, false},
        {kUp + kPgDn + "\r", "say hi", 0, false},
    };
    for (const Case& c : cases) {
        SetUp();
        fake::machine().case_sensitive = c.case_sensitive;
        for (const char* entry : {"dir a", "cd x", "dir b", "say hi"}) SAVCMD(entry);
        EXPECT_EQ(read_keyboard(c.keys), c.result) << testing::PrintToString(c.keys);
        EXPECT_EQ(fake::machine().bells, c.bells) << testing::PrintToString(c.keys);
    }
    SetUp();
    EXPECT_EQ(read_keyboard("x" + kPgUp + kPgDn + "\r"), "x");
    EXPECT_EQ(fake::machine().bells, 2);
}

TEST_F(InputEditor, RecalledEntryIsRedrawnInPlace) {
    SAVCMD("long command");
    SAVCMD("ls");
    // The entry ls is ten characters shorter than the one drawn before it, whose rest has to be
    // erased.
    read_keyboard(kUp + kUp + kDown + "\r");
    EXPECT_EQ(fake::row(2), "KOV$C>ls");
    EXPECT_EQ(fake::row(3), "");
    EXPECT_EQ(recall_text.c_str(), std::string("ls"));
}

TEST_F(InputEditor, UpOnAnEmptyHistoryRingsAndLeavesAnEmptyLine) {
    // Up drops the typed text even with nothing to recall, so the Enter finds an empty line.
    EXPECT_EQ(read_keyboard("old" + kUp + "\r"), "zz");
    EXPECT_EQ(fake::machine().bells, 1);
    EXPECT_EQ(fake::row(2), "KOV$C>");
}

TEST_F(InputEditor, DownPastTheNewestLeavesAnEmptyLineSilently) {
    SAVCMD("ls");
    EXPECT_EQ(read_keyboard(kUp + kDown + "\r"), "zz");
    EXPECT_EQ(fake::machine().bells, 0);
    EXPECT_TRUE(recall_text.empty());
}

TEST_F(InputEditor, RecallSelectionPreloadsTheNextLine) {
    // The selection preloads one line; READ_KEYBOARD then sets the pointer to null, so it does not
    // return at the next prompt.
    recall_selection = heap_text("dir /w");
    fake::type("\r");
    READ_KEYBOARD(line, 83);
    EXPECT_EQ(std::string(line), "dir /w");
    EXPECT_EQ(recall_selection, nullptr);
    EXPECT_EQ(fake::row(1), "KOV$C>dir /w");

    recall_selection = heap_text("dir");
    fake::type(" *.txt\r");
    READ_KEYBOARD(line, 83);
    EXPECT_EQ(std::string(line), "dir *.txt");
}

TEST_F(InputEditor, KeyIdleGivesUpTheTimeSliceUnderDesqview) {
    KEY_IDLE();
    EXPECT_TRUE(fake::machine().desqview_calls.empty());
    fake::machine().desqview = true;
    // Detection has to run after the fake turns DESQview on, since SetUp cleared the shell's own
    // flag.
    DETECT_DISPLAY();
    KEY_IDLE();
    EXPECT_EQ(fake::machine().desqview_calls, (std::vector<uint16_t>{0x101A, 0x1000, 0x1025}));
}

}  // namespace
