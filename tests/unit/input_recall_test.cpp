/*
 * Checks the popup window and the RECALL command that uses it, down to single screen cells, with
 * keys queued beforehand on the fake machine. popup_open draws the window, popup_key handles one
 * key and returns 1 once Enter has chosen, and popup_close brings back the covered cells; popup
 * does all of this and gives the chosen index or -1. RECALL takes its own line out of the history,
 * offers the rest and leaves the choice in recall_selection, which the next READ_KEYBOARD uses up.
 */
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
#include "input/recall.h"
#include "tests/fake/fake_platform.h"
#include "tests/unit/shell_harness.h"

namespace {

// Gives the two bytes of an extended key, zero and then the scan code. Strings built from it hold
// zero bytes, so they must stay std::string and never pass through a C string.
std::string ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }
const std::string kHome = ext(71), kUp = ext(72), kLeft = ext(75), kRight = ext(77), kEnd = ext(79),
                  kDown = ext(80), kPgUp = ext(73), kPgDn = ext(81), kEnter = "\r", kEscape = "\x1b";

using Screen = std::vector<uint16_t>;

// Copies an 80 by 25 screen row by row, so the cell at r, c is element r * 80 + c. Tests that
// resize the screen need whole_screen instead.
Screen snapshot() {
    Screen cells;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) cells.push_back(fake::machine().screen.cell(r, c));
    return cells;
}

// 0-based, as the window's own fields.
uint8_t character_at(int row, int column) { return fake::machine().screen.character(row, column); }
uint8_t attribute_at(int row, int column) { return fake::machine().screen.attribute_at(row, column); }

std::string text_at(int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(character_at(row, c));
    return text;
}

class InputRecall : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        reset_shell();
        SET_COLOURS(1);
        // This sets screen_segment for the machine as it is now, so a test that changes the kind
        // of display must call it again.
        DETECT_DISPLAY();
        fake::machine().environment = {"PROMPT=C>"};
        // Every cell different, so that a misplaced restore shows.
        for (int r = 0; r < 25; ++r)
            for (int c = 0; c < 80; ++c)
                fake::machine().screen.set_cell(r, c, static_cast<uint16_t>(((r * 7 + c) % 16) << 8 | (33 + (r * 80 + c) % 90)));
    }
};

TEST_F(InputRecall, FrameAndTexts) {
    // The list has no count; the null pointer ends it.
    const char* list[] = {"dir", "type a.txt", "cd", nullptr};
    const Screen before = snapshot();
    PopupWindow window;
    ASSERT_TRUE(popup_open(window, 2, 10, list));
    // Corner at row 1, column 9; 10 text cells, 3 texts: 12 by 5.
    const int top = 1, left = 9, right = 20, bottom = 5;
    EXPECT_EQ(character_at(top, left), 0xC9);
    EXPECT_EQ(character_at(top, right), 0xBB);
    EXPECT_EQ(character_at(bottom, left), 0xC8);
    EXPECT_EQ(character_at(bottom, right), 0xBC);
    for (int c = left + 1; c < right; ++c) {
        EXPECT_EQ(character_at(top, c), 0xCD) << c;
        EXPECT_EQ(character_at(bottom, c), 0xCD) << c;
    }
    for (int r = top + 1; r < bottom; ++r) {
        EXPECT_EQ(character_at(r, left), 0xBA) << r;
        EXPECT_EQ(character_at(r, right), 0xBA) << r;
    }
    for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c)
            if (r == top || r == bottom || c == left || c == right) {
                EXPECT_EQ(attribute_at(r, c), 0x1E) << r << "," << c;
            }
    // The longest text, type a.txt, sets the width of 10, and shorter texts are filled with blanks
    // so that nothing of the old screen shows through.
    EXPECT_EQ(text_at(2, 10, 10), "dir       ");
    EXPECT_EQ(text_at(3, 10, 10), "type a.txt");
    EXPECT_EQ(text_at(4, 10, 10), "cd        ");
    // The highlight covers the full text width, padding included, and starts on the first text.
    for (int c = 10; c < 20; ++c) {
        EXPECT_EQ(attribute_at(2, c), 0x70) << c;
        EXPECT_EQ(attribute_at(3, c), 0x17) << c;
        EXPECT_EQ(attribute_at(4, c), 0x17) << c;
    }
    // Outside the rectangle nothing changed.
    const Screen during = snapshot();
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c)
            if (r < top || r > bottom || c < left || c > right) {
                EXPECT_EQ(during[r * 80 + c], before[r * 80 + c]) << r << "," << c;
            }
    popup_close(window);
    EXPECT_EQ(snapshot(), before);
}

struct KeyCase {
    std::vector<std::string> list;
    std::string keys;
    int32_t result;
};

TEST_F(InputRecall, KeysChooseAndTheScreenComesBack) {
    const std::vector<std::string> three = {"first", "second", "third"};
    // The highlight wraps at both ends: Up from the first of three gives 2, and three times Down
    // gives 0 again. Letters, Tab, the paging and sideways keys and F1 are read but change
    // nothing. An empty text can be chosen as long as another text gives the window some width.
    const KeyCase cases[] = {
        {three, kEnter, 0},
        {three, kEscape, -1},
        {three, kDown + kDown + kEnter, 2},
        {three, kUp + kEnter, 2},
        {three, kDown + kDown + kDown + kEnter, 0},
        {three, kEnd + kEnter, 2},
        {three, kEnd + kHome + kEnter, 0},
        {three, kEnd + kUp + kEnter, 1},
        {three, kDown + kEscape, -1},
        {three, kDown + ext(platform::key_discard_line), -1},  // Ctrl-C, Ctrl-Break
        {three, "a \t" + kPgUp + kPgDn + kLeft + kRight + ext(59) + kEnter, 0},
        {{"only"}, kUp + kDown + kHome + kEnd + kEnter, 0},
        {{"", "x", ""}, kUp + kEnter, 2},
    };
    for (const KeyCase& c : cases) {
        // Each case starts from a fresh machine, since the keys read are counted from the reset.
        SetUp();
        std::vector<const char*> list;
        for (const std::string& text : c.list) list.push_back(text.c_str());
        list.push_back(nullptr);
        const Screen before = snapshot();
        fake::type(c.keys);
        EXPECT_EQ(popup(2, 10, list.data()), c.result) << c.keys.size() << " key bytes";
        // Both bytes of an extended key count, so Down and Enter make 3.
        EXPECT_EQ(fake::machine().keys_read, c.keys.size());
        EXPECT_EQ(snapshot(), before) << c.keys.size() << " key bytes";
    }
}

TEST_F(InputRecall, MovingTheHighlightRewritesOnlyTwoRows) {
    const char* list[] = {"one", "two", "three", "four", nullptr};
    PopupWindow window;
    ASSERT_TRUE(popup_open(window, 2, 10, list));
    // Marks in the rows of texts 2 and 3 show whether they are drawn again.
    fake::machine().screen.set_cell(4, 12, 0x4321);
    fake::machine().screen.set_cell(5, 12, 0x4321);
    fake::type(kDown);
    // A result of 0 means that the window stays open and wants another key.
    EXPECT_EQ(popup_key(window), 0);
    EXPECT_EQ(window.selection, 1);
    for (int c = 10; c < 15; ++c) {
        EXPECT_EQ(attribute_at(2, c), 0x17) << c;
        EXPECT_EQ(attribute_at(3, c), 0x70) << c;
    }
    EXPECT_EQ(fake::machine().screen.cell(4, 12), 0x4321);
    EXPECT_EQ(fake::machine().screen.cell(5, 12), 0x4321);
    // End goes from text 1 to text 3, so rows 3 and 5 are written. The mark in row 5 gives way to
    // the text, while the one in row 4, which was only jumped over, stays.
    fake::type(kEnd);
    EXPECT_EQ(popup_key(window), 0);
    EXPECT_EQ(text_at(5, 10, 5), "four ");
    EXPECT_EQ(attribute_at(5, 14), 0x70);
    EXPECT_EQ(attribute_at(3, 10), 0x17);
    EXPECT_EQ(fake::machine().screen.cell(4, 12), 0x4321);
    fake::type(kEnter);
    // Enter only reports the choice; the window stays on the screen until popup_close.
    EXPECT_EQ(popup_key(window), 1);
    popup_close(window);
}

TEST_F(InputRecall, LongTextIsCutAtTheRightEdge) {
    const std::string long_text(75, 'L');
    const char* list[] = {"short", long_text.c_str(), nullptr};
    PopupWindow window;
    ASSERT_TRUE(popup_open(window, 2, 10, list));
    // The frame starts in column 9, which leaves 80 - 9 = 71 columns, and its two sides take 2 of
    // them. The 75 characters are cut to 69.
    EXPECT_EQ(window.width, 71);
    EXPECT_EQ(window.text_width, 69);
    EXPECT_EQ(character_at(1, 79), 0xBB);
    EXPECT_EQ(character_at(3, 79), 0xBA);
    EXPECT_EQ(text_at(3, 10, 69), std::string(69, 'L'));
    EXPECT_EQ(text_at(2, 10, 69), "short" + std::string(64, ' '));
    popup_close(window);
}

TEST_F(InputRecall, TwentyEntriesGiveTwentyTwoRows) {
    std::vector<std::string> texts;
    std::vector<const char*> list;
    for (int i = 0; i < 20; ++i) texts.push_back("entry " + std::to_string(i));
    for (const std::string& text : texts) list.push_back(text.c_str());
    list.push_back(nullptr);
    // Row 23 is the first row below the window, which covers rows 1 to 22. The cell is read before
    // the window opens so that it can be compared afterwards.
    const uint16_t below = fake::machine().screen.cell(23, 9);
    PopupWindow window;
    ASSERT_TRUE(popup_open(window, 2, 10, list.data()));
    EXPECT_EQ(window.height, 22);
    EXPECT_EQ(character_at(22, 9), 0xC8);
    EXPECT_EQ(text_at(21, 10, 8), "entry 19");
    EXPECT_EQ(fake::machine().screen.cell(23, 9), below);
    popup_close(window);
}

TEST_F(InputRecall, WindowCutAtTheBottomOffersOnlyTheRowsShown) {
    std::vector<std::string> texts;
    std::vector<const char*> list;
    for (int i = 0; i < 20; ++i) texts.push_back("entry " + std::to_string(i));
    for (const std::string& text : texts) list.push_back(text.c_str());
    list.push_back(nullptr);
    fake::type(kEnd + kEnter);
    // The frame starts in row 9, so 25 - 9 = 16 rows remain, 14 of them for texts. End stops at
    // index 13 and not at 19, because entries that cannot be seen cannot be chosen.
    EXPECT_EQ(popup(10, 10, list.data()), 13);  // 16 rows from row 10
}

TEST_F(InputRecall, NothingToShowDrawsNothing) {
    const char* texts[] = {"dir", nullptr};
    const char* empty[] = {nullptr};
    // Texts that are all empty give a width of 0, which counts as nothing to show.
    const char* blanks[] = {"", "", nullptr};
    const Screen before = snapshot();
    // An Enter lies ready, so a window opened by mistake would read it and show up in keys_read.
    fake::type(kEnter);
    EXPECT_EQ(popup(0, 10, texts), -1);
    EXPECT_EQ(popup(2, 0, texts), -1);
    EXPECT_EQ(popup(2, 10, empty), -1);
    EXPECT_EQ(popup(2, 10, blanks), -1);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(fake::machine().keys_read, 0u);
}

TEST_F(InputRecall, FatalErrorsEndWithStatus255) {
    const char* texts[] = {"dir", nullptr};
    try {
        // Column 79 leaves only two columns, too few for two sides and one text cell. This ends
        // the program, unlike the zero row and column above, which just give -1. The fake platform
        // turns the exit into an exception, so the test can go on and look at the status.
        popup(2, 79, texts);
        FAIL() << "no stop";
    } catch (const fake::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 255);
    }
    EXPECT_EQ(fake::machine().out, "\n*** popup function: invalid row or col argument ***\n");

    // The reset also empties the collected output, so the second message can be compared whole.
    // The display has to be detected again after it.
    fake::reset(2048);
    DETECT_DISPLAY();
    // Taking 4 bytes at a time until nothing is left makes sure that the window's own request for
    // memory fails.
    while (heap_alloc(4)) {
    }
    try {
        popup(2, 10, texts);
        FAIL() << "no stop";
    } catch (const fake::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 255);
    }
    EXPECT_EQ(fake::machine().out, "\n*** popup function: out of memory ***\n");
}

// Every cell of the screen, whatever its size.
Screen whole_screen() {
    Screen cells;
    const ScreenModel& screen = fake::machine().screen;
    for (int r = 0; r < screen.rows(); ++r)
        for (int c = 0; c < screen.columns(); ++c) cells.push_back(screen.cell(r, c));
    return cells;
}

// The text row of the window that has the highlight, or -1.
int highlighted_row(const PopupWindow& window) {
    // The frame takes the first and last rows, so with top 1 and height 5 only rows 2 to 4 are
    // searched. The first text cell is enough to tell, since the highlight fills the whole row.
    for (int r = window.top + 1; r < window.top + window.height - 1; ++r)
        if (attribute_at(r, window.left + 1) == 0x70) return r;
    return -1;
}

// Gives the cells a text should fill, cut or padded to the width: cd at width 4 gets two blanks,
// and entry 0 at width 1 is just e.
std::string shown(const std::string& text, int width) {
    std::string cut = text.substr(0, static_cast<size_t>(width));
    return cut + std::string(static_cast<size_t>(width) - cut.size(), ' ');
}

// The window at row 2, column 10 on screens of other sizes: as on 80x25 where it fits (the
// PC's 80 columns at most, its place kept on taller screens); on a smaller screen a
// narrower frame with the texts cut and fewer rows, the texts shown being the ones that can
// be chosen, as where a window is cut at the bottom of 80x25.  Nothing is drawn past the
// screen's edge.
TEST_F(InputRecall, WindowOnScreensOfOtherSizes) {
    struct Case {
        int columns, rows;
        int width, height;  // frame included
        int last;           // the last text shown
    };
    // The width is the smaller of 80 and the screen's columns, less 9, because the text of 82
    // characters asks for more than there is. The height is 22 or the screen's rows less 1. At 40
    // by 8 that gives 31 by 7, so 5 texts fit and the last is 4.
    const Case cases[] = {
        {80, 25, 71, 22, 19}, {120, 40, 71, 22, 19}, {80, 50, 71, 22, 19},
        {70, 12, 61, 11, 8},  {40, 8, 31, 7, 4},     {12, 5, 3, 4, 1},
    };
    std::vector<std::string> texts;
    for (int i = 0; i < 20; ++i) texts.push_back(i == 3 ? std::string(82, 'L') : "entry " + std::to_string(i));
    std::vector<const char*> list;
    for (const std::string& text : texts) list.push_back(text.c_str());
    list.push_back(nullptr);

    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        SetUp();
        // The size changes after DETECT_DISPLAY has run, so the window has to go by the size the
        // screen has when it opens.
        fake::machine().screen.resize(c.rows, c.columns);
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col)
                fake::machine().screen.set_cell(r, col, static_cast<uint16_t>(0x0700 | (33 + (r * 3 + col) % 90)));
        const Screen before = whole_screen();
        PopupWindow window;
        ASSERT_TRUE(popup_open(window, 2, 10, list.data()));
        ASSERT_EQ(window.width, c.width);
        ASSERT_EQ(window.height, c.height);
        const int right = 9 + c.width - 1, bottom = 1 + c.height - 1, text_width = c.width - 2;
        EXPECT_EQ(character_at(1, 9), 0xC9);
        EXPECT_EQ(character_at(1, right), 0xBB);
        EXPECT_EQ(character_at(bottom, 9), 0xC8);
        EXPECT_EQ(character_at(bottom, right), 0xBC);
        // The rows shown hold the first entries in order, the first highlighted.
        for (int r = 2; r < bottom; ++r) EXPECT_EQ(text_at(r, 10, text_width), shown(texts[r - 2], text_width)) << r;
        EXPECT_EQ(highlighted_row(window), 2);

        struct Move {
            std::string key;
            int chosen;
        };
        // The moves build on one another, starting from text 0. End and the wrapping Up reach the
        // last text shown, not the last of the list. On the smallest screen the last is 1, so the
        // first Up already lands on 0.
        const Move moves[] = {{kEnd, c.last}, {kUp, c.last - 1}, {kHome, 0}, {kUp, c.last}, {kDown, 0}, {kDown, 1}};
        for (const Move& move : moves) {
            fake::type(move.key);
            EXPECT_EQ(popup_key(window), 0);
            EXPECT_EQ(window.selection, move.chosen);
            EXPECT_EQ(highlighted_row(window), 2 + move.chosen);
            EXPECT_EQ(text_at(2 + move.chosen, 10, text_width), shown(texts[move.chosen], text_width));
        }
        EXPECT_EQ(character_at(bottom, right), 0xBC);
        // Two keys are queued, but each popup_key call takes only one: End gives 0 and Enter gives
        // 1.
        fake::type(kEnd + kEnter);
        EXPECT_EQ(popup_key(window), 0);
        EXPECT_EQ(popup_key(window), 1);
        EXPECT_EQ(window.selection, c.last);
        popup_close(window);
        EXPECT_EQ(whole_screen(), before);
        // A write past the edge would not show in the comparison of cells, so the fake screen's
        // own count is checked as well.
        EXPECT_EQ(fake::machine().cells_put_outside, 0);
    }
}

// A taller screen cuts a window that starts lower only at its own bottom row.
TEST_F(InputRecall, TallerScreenCutsTheWindowAtItsOwnBottom) {
    std::vector<std::string> texts;
    std::vector<const char*> list;
    for (int i = 0; i < 20; ++i) texts.push_back("entry " + std::to_string(i));
    for (const std::string& text : texts) list.push_back(text.c_str());
    list.push_back(nullptr);
    // The frame starts in row 9. With 30 rows there are 21 left, 19 of them for texts, so the last
    // is 18; with 43 rows all 22 rows of the window fit.
    const struct {
        int rows;
        int last;  // the entry End selects
    } cases[] = {{25, 13}, {43, 19}, {30, 18}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        SetUp();
        fake::machine().screen.resize(c.rows, 80);
        fake::type(kEnd + kEnter);
        EXPECT_EQ(popup(10, 10, list.data()), c.last);
        EXPECT_EQ(fake::machine().cells_put_outside, 0);
    }
}

// RECALL on a screen with no room for a 3 by 3 window at row 2, column 10 shows none and
// reads no key; the smallest screen that has room gets that window.
TEST_F(InputRecall, RecallListOnATinyScreen) {
    struct Case {
        int columns, rows;
        bool shown;
    };
    // The frame starts at row 1, column 9 and needs 3 cells each way, so 12 by 4 just fits. With
    // 11 columns or with 3 rows only 2 are left.
    const Case cases[] = {{12, 4, true}, {11, 25, false}, {80, 3, false}, {2, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        SetUp();
        INIT_HISTORY();
        // The line saved last comes first in the window.
        SAVCMD("older");
        SAVCMD("newest");
        fake::machine().screen.resize(c.rows, c.columns);
        // On the 12 by 4 screen this cell lies under the window's lower right corner, so the final
        // comparison shows that even the last cell is restored.
        fake::machine().screen.set_cell(c.rows - 1, c.columns - 1, 0x0723);
        const Screen before = whole_screen();
        if (c.shown) {
            PopupWindow window;
            const char* list[] = {"older", "newest", nullptr};
            ASSERT_TRUE(popup_open(window, 2, 10, list));
            EXPECT_EQ(window.width, 3);
            EXPECT_EQ(window.height, 3);
            EXPECT_EQ(character_at(1, 9), 0xC9);
            EXPECT_EQ(character_at(3, 11), 0xBC);
            popup_close(window);
            // One row: only the newest entry can be chosen.
            fake::type(kDown + kEnter);
            EXPECT_STREQ(RECALL_LIST(), "newest");
        } else {
            // Too little room gives an empty text here, not the fatal stop that popup makes for
            // column 79.
            EXPECT_STREQ(RECALL_LIST(), "");
            EXPECT_EQ(fake::machine().keys_read, 0u);
        }
        EXPECT_EQ(whole_screen(), before);
        EXPECT_EQ(fake::machine().cells_put_outside, 0);
    }
}

class InputRecallCommand : public InputRecall {
protected:
    void SetUp() override {
        // The base SetUp must run first, because it resets the shell whose history is filled here.
        InputRecall::SetUp();
        SAVCMD("cd \\");
        SAVCMD("type a.txt");
        SAVCMD("dir /w");
        SAVCMD("recall");  // the line that asks for RECALL
    }
    static std::vector<std::string> entries() {
        std::vector<std::string> result;
        for (const char* slot : command_history.slots)
            if (slot) result.push_back(slot);
        return result;
    }
};

TEST_F(InputRecallCommand, EnterOnTheThirdEntryLoadsTheNextPrompt) {
    const Screen before = snapshot();
    // Two steps down from dir /w reach the oldest entry, cd \.
    fake::type(kDown + kDown + kEnter);
    EXPECT_EQ(RECALL("any argument"), 1);
    EXPECT_EQ(snapshot(), before);
    ASSERT_NE(recall_selection, nullptr);
    EXPECT_STREQ(recall_selection, "cd \\");
    // Only the recall line has left the history; the chosen entry keeps its place.
    EXPECT_EQ(entries(), (std::vector<std::string>{"dir /w", "type a.txt", "cd \\"}));

    char line[83];
    // The recalled text is already on the line when reading starts, so the typed keys are added to
    // its end. Reading also clears recall_selection, so a choice serves for one prompt only.
    fake::type(" x\r");
    READ_KEYBOARD(line, sizeof line);
    EXPECT_STREQ(line, "cd \\ x");
    EXPECT_EQ(recall_selection, nullptr);
    EXPECT_EQ(entries().front(), "cd \\ x");
}

TEST_F(InputRecallCommand, TheWindowListsTheHistoryNewestFirst) {
    // popup_open and popup_close read no keys, so this Enter waits for the RECALL_LIST call at the
    // end.
    fake::type(kEnter);
    // Look at the screen while the window is up: open it as RECALL_LIST would.
    UNSAVE_CMD();
    const char* list[] = {command_history.slots[0], command_history.slots[1], command_history.slots[2], nullptr};
    PopupWindow window;
    ASSERT_TRUE(popup_open(window, 2, 10, list));
    EXPECT_EQ(text_at(2, 10, 10), "dir /w    ");
    EXPECT_EQ(text_at(4, 10, 10), "cd \\      ");
    popup_close(window);
    EXPECT_STREQ(RECALL_LIST(), "dir /w");
}

TEST_F(InputRecallCommand, EscapeLeavesNoSelection) {
    const Screen before = snapshot();
    fake::type(kDown + kEscape);
    // Escape gives -1, but the recall line is gone from the history all the same.
    EXPECT_EQ(RECALL(""), -1);
    EXPECT_EQ(recall_selection, nullptr);
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(entries(), (std::vector<std::string>{"dir /w", "type a.txt", "cd \\"}));
}

TEST_F(InputRecallCommand, OnlyItsOwnLineShowsNothing) {
    // This drops the lines from SetUp, so once RECALL has removed its own line the list is empty
    // and no key is waited for.
    INIT_HISTORY();
    SAVCMD("recall");
    const Screen before = snapshot();
    EXPECT_EQ(RECALL(""), -1);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(fake::machine().keys_read, 0u);
}

TEST_F(InputRecallCommand, InsideACommandFileDoesNothing) {
    cmdfile_active = 1;
    const Screen before = snapshot();
    EXPECT_EQ(RECALL(""), 1);
    EXPECT_EQ(recall_selection, nullptr);
    // All four lines remain: inside a command file RECALL leaves the history alone and still
    // returns 1.
    EXPECT_EQ(entries().size(), 4u);
    EXPECT_EQ(snapshot(), before);
    // The flag is global, so it is put back for the code that runs next.
    cmdfile_active = 0;
}

TEST_F(InputRecall, UnderDesqviewTheWindowGoesIntoTheShadowBuffer) {
    fake::machine().desqview = true;
    // The second detection is what moves screen_segment to the shadow buffer.
    DETECT_DISPLAY();
    ASSERT_EQ(screen_segment, fake::machine().shadow_segment);
    const Screen before = snapshot();
    const char* list[] = {"dir", nullptr};
    PopupWindow window;
    ASSERT_TRUE(popup_open(window, 2, 10, list));
    const auto& shadow = fake::machine().shadow;
    // A row has 80 cells of 2 bytes, the character and then its attribute, so the corner is at 160
    // + 18 = 178. The first text cell lies one row down and one cell right, 162 bytes further.
    const size_t corner = 1 * 160 + 9 * 2;
    EXPECT_EQ(shadow[corner], 0xC9);
    EXPECT_EQ(shadow[corner + 1], 0x1E);
    EXPECT_EQ(shadow[corner + 160 + 2], 'd');
    EXPECT_EQ(shadow[corner + 160 + 3], 0x70);
    EXPECT_EQ(snapshot(), before);
    popup_close(window);
    // The shadow buffer held only zeros before the window opened, so closing it must bring them
    // back in all 80 * 25 * 2 = 4000 bytes.
    EXPECT_EQ(shadow, (std::array<uint8_t, 4000>{}));
}

TEST_F(InputRecall, GetCellAndPutCellAddressTheScreen) {
    // The attribute is the high byte and the character the low one, so 0x1E41 is an A in the
    // frame's colours. Row 3, column 5 is at byte 480 + 10 = 490.
    PUT_CELL(screen_segment, screen_offset + 3 * 160 + 5 * 2, 0x1E41);
    EXPECT_EQ(fake::machine().screen.cell(3, 5), 0x1E41);
    EXPECT_EQ(GET_CELL(screen_segment, screen_offset + 3 * 160 + 5 * 2), 0x1E41);
    EXPECT_EQ(GET_CELL(screen_segment, 0), fake::machine().screen.cell(0, 0));
}

}  // namespace
