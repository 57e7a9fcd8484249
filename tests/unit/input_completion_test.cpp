#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/heap.h"
#include "core/display.h"
#include "core/messages.h"
#include "input/completion.h"
#include "input/editor.h"
#include "names/name_table.h"
#include "tests/fake/fake_platform.h"
#include "tests/unit/shell_harness.h"

namespace {

std::string ext(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }
const std::string kF9 = ext(67), kBack = ext(15), kLeft = ext(75), kRight = ext(77);

// A DOS disk: a working folder with files and two folders, a PATH folder with programs, a
// symbol and a logical name.
class Completion : public ::testing::Test {
protected:
    void SetUp() override {
        reset_for_input();
        fake::Machine& m = fake::machine();
        m.environment = {"PROMPT=C>", "PATH=C:\\NOWHERE;C:\\BIN"};
        for (const char* folder : {"C:\\WORK", "C:\\WORK\\SUB", "C:\\WORK\\SUBWAY", "C:\\BIN"})
            fake::add_directory(folder);
        for (const char* file : {"C:\\WORK\\ALPHA.TXT", "C:\\WORK\\ALPHABET.TXT", "C:\\WORK\\BETA.TXT",
                                 "C:\\WORK\\SUM.TXT", "C:\\WORK\\RUN.COM", "C:\\WORK\\SUB\\INNER.TXT",
                                 "C:\\BIN\\TOOL.EXE", "C:\\BIN\\TOOLS.BAT", "C:\\BIN\\README.TXT"})
            fake::add_file(file, "");
        m.current_dir[2] = "C:\\WORK";
        symbol_table.root = NAME_STORE(symbol_table, "TO*DAY", "date");
        logical_table.root = NAME_STORE(logical_table, "DATA", "C:\\BIN");
    }

    std::string edit(const std::string& keys) {
        std::memset(line, 0, sizeof line);
        fake::type(keys + "\r");
        EDIT_LINE("C>", line, 82, 0);
        return line;
    }

    char line[83];
};

TEST_F(Completion, CompletesTheWordBeforeTheCursor) {
    const std::string long_word(72, 'x');
    struct Case {
        std::string keys, line;
        int bells;
    } cases[] = {
        // Several: the common part, then each press the next in name order, round again.
        {"say al" + kF9, "say alpha", 0},
        {"say al" + kF9 + kF9, "say alpha.txt", 0},
        {"say al" + kF9 + kF9 + kF9, "say alphabet.txt", 0},
        {"say al" + kF9 + kF9 + kF9 + kF9, "say alpha.txt", 0},
        {"say al" + kF9 + kBack, "say alphabet.txt", 0},
        {"say al" + kF9 + kF9 + kF9 + kBack, "say alpha.txt", 0},
        // Any other key ends the stepping: the next press starts from what the line holds.
        {"say al" + kF9 + kF9 + kLeft + kRight + kF9, "say alpha.txt", 0},
        // One match goes in whole; a folder with its separator; typed case is kept.
        {"say b" + kF9, "say beta.txt", 0},
        {"say B" + kF9, "say BETA.TXT", 0},
        {"say SUBW" + kF9, "say SUBWAY\\", 0},
        {"say sub\\" + kF9, "say sub\\inner.txt", 0},
        {"say q" + kF9, "say q", 1},
        // The command word: built-ins, symbols, programs here and on PATH, folders.
        {"def" + kF9, "define", 0},
        {"tod" + kF9, "today", 0},
        {"ru" + kF9, "run.com", 0},
        {"too" + kF9 + kF9 + kF9, "tools.bat", 0},
        {"rea" + kF9, "rea", 1},
        {"say x;ru" + kF9, "say x;run.com", 0},
        // SD and CD take folders only; a logical name, then its folder.
        {"cd su" + kF9, "cd sub", 0},
        {"say su" + kF9, "say su", 0},
        {"say da" + kF9, "say data:", 0},
        {"say data:r" + kF9, "say data:readme.txt", 0},
        {"say nodata:r" + kF9, "say nodata:r", 1},
        // A name that would not fit the line is not put in.
        {"say " + long_word + " al" + kF9 + kF9, "say " + long_word + " alpha", 1},
        // Tab is a character unless KOVTAB asks otherwise.
        {"say al\t", "say al\t", 0},
    };
    for (const Case& c : cases) {
        SetUp();
        EXPECT_EQ(edit(c.keys), c.line) << testing::PrintToString(c.keys);
        if (c.line.size() < 74) {
            EXPECT_EQ(fake::row(2), "KOV$C>" + c.line) << testing::PrintToString(c.keys);
        }
        EXPECT_EQ(fake::machine().bells, c.bells) << testing::PrintToString(c.keys);
    }
}

TEST_F(Completion, TabCompletesWithKovtab) {
    fake::machine().environment.push_back("KOVTAB=complete");
    EXPECT_EQ(edit("say al\t\t"), "say alpha.txt");
}

TEST_F(Completion, InsertsInTheMiddleAndInOverwriteMode) {
    EXPECT_EQ(edit("say b end" + kLeft + kLeft + kLeft + kLeft + kF9), "say beta.txt end");
    EXPECT_EQ(fake::row(2), "KOV$C>say beta.txt end");
    EXPECT_EQ(platform::console_cursor().column, 7 + 12);
    SetUp();
    EXPECT_EQ(edit(ext(82) + "say b" + kF9 + "!"), "say beta.txt!");
}

TEST_F(Completion, TakesNoHeap) {
    uint32_t before = heap_bytes_left();
    edit("say al" + kF9 + kF9 + kF9 + "x" + kF9);
    EXPECT_EQ(heap_bytes_left(), before);
}

}  // namespace
