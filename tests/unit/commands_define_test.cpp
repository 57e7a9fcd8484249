/*
 * Runs DEFINE and SHOW on a fake machine and checks what lands in the symbol and logical tables
 * and what appears on the screen. A test passes the text as typed after the command word, then
 * reads the stored value back through the name lookup or compares the written rows together with
 * their colours. The two tables and cmdfile_active are globals shared by the tests, so the fixture
 * puts them back before a test runs. A nonzero cmdfile_active keeps confirmations off the screen,
 * which several tests use to fill the tables quietly before they look at a listing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "commands/define.h"
#include "commands/show.h"
#include "core/tables.h"
#include "shell/command_table.h"
#include "input/acquisition.h"
#include "commands/define.h"
#include "names/name_table.h"
#include "tests/fake/fake_platform.h"

namespace {

struct Line {
    std::string text;
    int colour;
    bool operator==(const Line& other) const { return text == other.text && colour == other.colour; }
};

std::ostream& operator<<(std::ostream& out, const Line& line) { return out << "[" << line.colour << "] " << line.text; }

// The rows written so far, each with the colour of its first cell.
std::vector<Line> screen_lines() {
    // Empty rows are left out, so a comparison checks the order of the lines but not the row
    // numbers they stood on. A line that wraps would come back as several entries.
    std::vector<Line> lines;
    for (int row = 1; row <= 25; ++row)
        if (!fake::row(row).empty()) lines.push_back({fake::row(row), fake::attribute(row, 1)});
    return lines;
}

constexpr int kInformation = 13;
constexpr int kError = 12;

class Define : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        reset_name_tables();
        cmdfile_active = 0;
        SET_COLOURS(1);
    }
    void TearDown() override { cmdfile_active = 0; }
    // Puts the cursor back at the top, so the next message starts on row 2 again; the loops below
    // rely on this to see one case's output at a time.
    void clear_screen() {
        CLEAR_SCREEN(7);
    }
    // The two pointers start out unset and are read only when the lookup returns 1. A miss gives
    // "(none)", so no test may store that text as a value.
    static std::string value_of(const NameTable& table, const char* name) {
        const char* value;
        NameNode* node;
        return NAME_LOOKUP(table, name, &value, &node) == 1 ? value : "(none)";
    }
    // Goes through the option table rather than straight to the listing, so the matching of the
    // option word is tested as well.
    static void show(const char* text) { OPT_DISP(show_options, "Show", text); }
};

// Where the system tells cases apart, values keep the case they were typed in; names are
// upper-cased on every system, and SHOW lists the values as stored.
TEST_F(Define, ValuesKeepTheirCaseWhereTheSystemTellsCasesApart) {
    struct Case {
        bool case_sensitive;
        const char* value;
    };
    // The same typed text is used for both cases: it stays "ls -l --color=auto" on the first
    // machine and becomes "LS -L --COLOR=AUTO" on the second.
    const Case cases[] = {{true, "ls -l --color=auto"}, {false, "LS -L --COLOR=AUTO"}};
    for (const Case& c : cases) {
        // A new machine and empty tables for each case, so a value stored under the other case
        // rule cannot satisfy the check. The flag must be set after this call and before the
        // DEFINE.
        SetUp();
        fake::machine().case_sensitive = c.case_sensitive;
        // The star marks where the name may be cut short. It is kept for display, as L*L, but is
        // not part of the name that is looked up, LL.
        DEFINE_CMD("symbol l*l \"ls -l --color=auto\"");
        DEFINE_CMD("Logical Work /home/Me/Work");
        EXPECT_EQ(value_of(symbol_table, "LL"), c.value);
        EXPECT_EQ(value_of(logical_table, "WORK"), c.case_sensitive ? "/home/Me/Work" : "/HOME/ME/WORK");
        EXPECT_EQ(fake::row(2), std::string("KOV-I-ADDSYM, Symbol: L*L (") + c.value + ") added/changed");
        clear_screen();
        show("symbol ll");
        EXPECT_EQ(fake::row(2), std::string("Symbol: L*L = \"") + c.value + "\"");
    }
}

TEST_F(Define, StoresAndConfirms) {
    struct Case {
        const char* arguments;  // as typed after DEFINE
        const char* name;       // looked up in the table the option names
        const char* value;
        const char* message;
    };
    // A quoted value ends at the next quote and the rest is dropped, so "A" B stores A; with no
    // closing quote it runs to the end of the text. Leading quotes are skipped even when doubled.
    // Without quotes, one blank after the name is the separator and further blanks belong to the
    // value: two blanks before "two" leave one in " TWO  BLANKS".
    const Case cases[] = {
        {"symbol DIR*ECTORY \"dir /w\"", "DIR", "DIR /W", "KOV-I-ADDSYM, Symbol: DIR*ECTORY (DIR /W) added/changed"},
        {"symbol foo \"A\" B", "FOO", "A", "KOV-I-ADDSYM, Symbol: FOO (A) added/changed"},
        {"symbol foo A B", "FOO", "A B", "KOV-I-ADDSYM, Symbol: FOO (A B) added/changed"},
        {"symbol foo x", "FOO", "X", "KOV-I-ADDSYM, Symbol: FOO (X) added/changed"},
        {"symbol foo \"dir /w", "FOO", "DIR /W", "KOV-I-ADDSYM, Symbol: FOO (DIR /W) added/changed"},
        {"s  bar  two  blanks", "BAR", " TWO  BLANKS", "KOV-I-ADDSYM, Symbol: BAR ( TWO  BLANKS) added/changed"},
        {"logical work c:\\work", "WORK", "C:\\WORK", "KOV-I-ADDSYM, Logical: WORK (C:\\WORK) added/changed"},
        {"l  w*ork \"\"c:\\w\"x", "W", "C:\\W", "KOV-I-ADDSYM, Logical: W*ORK (C:\\W) added/changed"},
    };
    for (const Case& c : cases) {
        reset_name_tables();
        clear_screen();
        DEFINE_CMD(c.arguments);
        // Works because the arguments in the list begin with a lower-case s or l. The other table
        // is checked too, to show that the name went into one table alone.
        bool logical = c.arguments[0] == 'l';
        EXPECT_EQ(value_of(logical ? logical_table : symbol_table, c.name), c.value) << c.arguments;
        EXPECT_EQ(value_of(logical ? symbol_table : logical_table, c.name), "(none)") << c.arguments;
        EXPECT_EQ(screen_lines(), (std::vector<Line>{{c.message, kInformation}})) << c.arguments;
    }
}

TEST_F(Define, SyntaxErrorsStoreNothing) {
    // A missing name, a missing value and a quoted value with nothing in it are all refused. The
    // tables are not reset between cases, so an entry stored by one would also fail those after
    // it.
    const char* cases[] = {"logical", "logical ", "symbol FOO", "symbol FOO \"\"", "symbol FOO \"", "symbol    "};
    for (const char* arguments : cases) {
        clear_screen();
        DEFINE_CMD(arguments);
        EXPECT_EQ(screen_lines(), (std::vector<Line>{{"KOV-F-INVS, Invalid Command Syntax", kError}})) << arguments;
        EXPECT_EQ(symbol_table.root, 0u) << arguments;
        EXPECT_EQ(logical_table.root, 0u) << arguments;
    }
    // The return value tells the caller the outcome: 0 when the value is missing, 1 when the name
    // was stored.
    EXPECT_EQ(DEFINE_NAME("Symbol", symbol_table, "FOO"), 0);
    EXPECT_EQ(DEFINE_NAME("Symbol", symbol_table, "FOO BAR"), 1);
}

TEST_F(Define, SilentInCommandFiles) {
    cmdfile_active = 1;
    DEFINE_CMD("symbol x y");
    EXPECT_TRUE(screen_lines().empty());
    EXPECT_EQ(value_of(symbol_table, "X"), "Y");
    // Errors are still reported.
    DEFINE_CMD("symbol x");
    EXPECT_EQ(screen_lines(), (std::vector<Line>{{"KOV-F-INVS, Invalid Command Syntax", kError}}));
}

TEST_F(Define, RedefinitionConfirmsAndShowsTheNewValue) {
    // Both spellings stand for one name, so the second DEFINE replaces the entry, including its
    // displayed form: the star is gone from the SHOW line.
    DEFINE_CMD("symbol DIR*ECTORY one");
    DEFINE_CMD("symbol directory two");
    show("symbol directory");
    EXPECT_EQ(screen_lines(), (std::vector<Line>{
                                  {"KOV-I-ADDSYM, Symbol: DIR*ECTORY (ONE) added/changed", kInformation},
                                  {"KOV-I-ADDSYM, Symbol: DIRECTORY (TWO) added/changed", kInformation},
                                  {"Symbol: DIRECTORY = \"TWO\"", kInformation},
                              }));
}

TEST_F(Define, ListingsInNameOrder) {
    // Confirmations are held back here so that they do not mix with the listings.
    cmdfile_active = 1;
    for (const char* arguments : {"symbol Z last", "symbol A_B under", "symbol 9X digit", "symbol DIR*ECTORY \"dir /w\"",
                                  "symbol ABC abc", "logical WORK C:\\WORK"})
        DEFINE_CMD(arguments);
    cmdfile_active = 0;
    // In character order a digit comes before the letters, and the underscore (95) comes after B
    // (66), which puts A_B behind ABC.
    const std::vector<Line> symbols = {
        {"Symbol: 9X = \"DIGIT\"", kInformation},           {"Symbol: A_B = \"UNDER\"", kInformation},
        {"Symbol: ABC = \"ABC\"", kInformation},            {"Symbol: DIR*ECTORY = \"DIR /W\"", kInformation},
        {"Symbol: Z = \"LAST\"", kInformation},
    };
    // A_B sorts after ABC: the listing follows the name order, not the typed order.
    std::vector<Line> ordered = {symbols[0], symbols[2], symbols[1], symbols[3], symbols[4]};
    // No name, blanks alone and a star all ask for the whole table; a word after the star is
    // ignored.
    for (const char* text : {"symbol", "symbol *", "symbol    ", "symbol * X"}) {
        clear_screen();
        show(text);
        EXPECT_EQ(screen_lines(), ordered) << text;
    }
    clear_screen();
    show("logical");
    EXPECT_EQ(screen_lines(), (std::vector<Line>{{"Logical: WORK = \"C:\\WORK\"", kInformation}}));
}

TEST_F(Define, ShowOneName) {
    cmdfile_active = 1;
    DEFINE_CMD("symbol DIR*ECTORY \"dir /w\"");
    DEFINE_CMD("logical X C:\\X");
    DEFINE_CMD("logical Y C:\\Y");
    cmdfile_active = 0;
    struct Case {
        const char* text;
        Line line;
    };
    // DIR is the shortest form the star allows, so DI is not found. Words after the first name are
    // ignored, and a symbol is not found when a logical is asked for.
    const Case cases[] = {
        {"symbol dir", {"Symbol: DIR*ECTORY = \"DIR /W\"", kInformation}},
        {"symbol DIRECTORY", {"Symbol: DIR*ECTORY = \"DIR /W\"", kInformation}},
        {"symbol di", {"KOV-W-SNF, Symbol (DI) not found", kError}},
        {"logical x y", {"Logical: X = \"C:\\X\"", kInformation}},
        {"logical  y", {"Logical: Y = \"C:\\Y\"", kInformation}},
        {"logical work", {"KOV-W-SNF, Logical (WORK) not found", kError}},
        {"logical dir", {"KOV-W-SNF, Logical (DIR) not found", kError}},
    };
    for (const Case& c : cases) {
        clear_screen();
        show(c.text);
        EXPECT_EQ(screen_lines(), (std::vector<Line>{c.line})) << c.text;
    }
}

TEST_F(Define, EmptyTablesListNothing) {
    show("symbol");
    show("logical *");
    EXPECT_TRUE(screen_lines().empty());
    // The cursor has not moved either, so an empty table does not even produce a line feed.
    platform::CursorPos cursor = platform::console_cursor();
    EXPECT_EQ(cursor.row, 1);
    EXPECT_EQ(cursor.column, 1);
}

// A listing line is not cut by any formatting area, however long the value.
TEST_F(Define, LongValueListedWhole) {
    // The line is 29 characters before the value, 150 of value and a closing quote, 180 in all. It
    // therefore fills rows 2 and 3 and puts 20 characters on row 4.
    std::string value(150, 'V');
    NAME_STORE(symbol_table, "LONGNAME*WITHMARK", value.c_str());
    LIST_NAMES("Symbol", symbol_table);
    std::string expected = "Symbol: LONGNAME*WITHMARK = \"" + value + "\"";
    EXPECT_EQ(fake::row(2) + fake::row(3) + fake::row(4), expected);
    EXPECT_EQ(fake::attribute(4, 1), kInformation);
}

}  // namespace
