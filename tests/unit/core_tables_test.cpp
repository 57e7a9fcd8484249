/*
 * Pins down the command and option tables and the dispatcher that works on them. TABLE_LOOKUP
 * takes the first row whose name begins with the given word, so the order of rows decides what an
 * abbreviation means, and moving a row can change the command a letter runs. OPT_DISP is tried on
 * a small table of its own, whose handler records each call and the text it received.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/messages.h"
#include "commands/define.h"
#include "commands/show.h"
#include "core/tables.h"
#include "shell/command_table.h"
#include "tests/fake/fake_platform.h"

namespace {

// A lookup without a match gives null, turned into a text here so that results compare as strings.
std::string selected(const CommandEntry* table, const char* word) {
    const CommandEntry* row = TABLE_LOOKUP(table, word);
    return row ? row->name : "(none)";
}

TEST(CommandTable, RowsInTheirOrder) {
    const char* names[] = {"@",    "CD",     "CLEAR", "DEFINE", "DOS", "EXIT", "GETFL",
                           "PROMPT", "QUIT", "RECALL", "SHOW", "SAY", "SD", "SET"};
    int i = 0;
    for (const CommandEntry* row = command_table; row->name; ++row, ++i) EXPECT_STREQ(row->name, names[i]);
    // The loop stops at the row with a null name, so without this count a table that lost its last
    // rows would pass.
    EXPECT_EQ(i, 14);
    EXPECT_EQ(TABLE_LOOKUP(command_table, "@")->handler, TABLE_LOOKUP(command_table, "GETFL")->handler);
    EXPECT_EQ(TABLE_LOOKUP(command_table, "EXIT")->handler, TABLE_LOOKUP(command_table, "QUIT")->handler);
}

// Every shortest word selects its row, and one letter less selects another row (or none).
TEST(CommandTable, ShortestWordsSelectTheirRows) {
    struct Case {
        const char* name;
        const char* shortest;
    };
    const Case cases[] = {{"@", "@"},       {"CD", "C"},     {"CLEAR", "CL"}, {"DEFINE", "D"}, {"DOS", "DO"},
                          {"EXIT", "E"},    {"GETFL", "G"},  {"PROMPT", "P"}, {"QUIT", "Q"},   {"RECALL", "R"},
                          {"SHOW", "S"},    {"SAY", "SA"},   {"SD", "SD"},    {"SET", "SE"}};
    for (const Case& c : cases) {
        std::string name = c.name;
        // For SAY this tries SA and SAY; the shorter S must then select another row, and gives
        // SHOW.
        for (size_t n = std::string(c.shortest).size(); n <= name.size(); ++n)
            EXPECT_EQ(selected(command_table, name.substr(0, n).c_str()), name) << name.substr(0, n);
        std::string shorter = std::string(c.shortest).substr(0, std::string(c.shortest).size() - 1);
        // An empty word selects the first row, which is "@" itself, so that case has no shorter
        // word to try.
        if (!shorter.empty()) {
            EXPECT_NE(selected(command_table, shorter.c_str()), name) << shorter;
        }
    }
}

TEST(CommandTable, LookupEdges) {
    const std::pair<const char*, const char*> cases[] = {
        {"S", "SHOW"}, {"SH", "SHOW"}, {"SHOW", "SHOW"}, {"SHOWX", "(none)"}, {"SAYS", "(none)"},
        {"", "@"},     {"show", "(none)"}, {"DIR", "(none)"}, {"X", "(none)"},
    };
    // The lookup is case sensitive, so "show" finds nothing; upper-casing is left to the caller.
    for (const auto& c : cases) EXPECT_EQ(selected(command_table, c.first), c.second) << c.first;
    EXPECT_EQ(selected(define_options, ""), "LOGICAL");
    EXPECT_EQ(selected(show_options, ""), "CORE");
    for (const char* option : {"C", "D", "E", "L", "S", "T", "V"})
        EXPECT_EQ(selected(show_options, option)[0], option[0]) << option;
    for (const char* option : {"L", "S", "V"}) EXPECT_EQ(selected(define_options, option)[0], option[0]) << option;
    EXPECT_EQ(TABLE_LOOKUP(show_options, "DATE")->handler, TABLE_LOOKUP(show_options, "TIME")->handler);
}

int32_t last_handler_calls = 0;
std::string last_option_text;
int32_t record_option(const char* text) {
    ++last_handler_calls;
    last_option_text = text;
    // OPT_DISP is expected to return 1 all the same, so a handler's result is not passed on.
    return 7;
}
const CommandEntry kRecordingTable[] = {{"ALPHA", record_option}, {"BETA", record_option}, {nullptr, nullptr}};

TEST(OptionDispatch, UpperCasesAndHandsOverTheRest) {
    fake::reset();
    SET_COLOURS(1);
    struct Case {
        const char* text;
        const char* option_text;
    };
    // Leading blanks and exclamation marks are skipped, and one separator after the option is
    // dropped. In "  b  x" the second blank therefore stays, giving " X".
    const Case cases[] = {
        {"alpha foo bar", "FOO BAR"}, {"  b  x", " X"}, {"ALPHA", ""}, {"!!beta!rest", "REST"}, {"a ", ""},
    };
    for (const Case& c : cases) {
        last_handler_calls = 0;
        EXPECT_EQ(OPT_DISP(kRecordingTable, "Test", c.text), 1);
        EXPECT_EQ(last_handler_calls, 1) << c.text;
        EXPECT_EQ(last_option_text, c.option_text) << c.text;
    }
}

TEST(OptionDispatch, UnknownAndMissingOptions) {
    fake::reset();
    SET_COLOURS(1);
    last_handler_calls = 0;
    // The unknown word is shown in upper case, while an empty or blank text is shown as <null>;
    // the second argument supplies the wording before "option".
    OPT_DISP(kRecordingTable, "Show", "xyz");
    OPT_DISP(kRecordingTable, "Define", "");
    OPT_DISP(kRecordingTable, "Show", "   ");
    EXPECT_EQ(last_handler_calls, 0);
    EXPECT_EQ(fake::row(2), "KOV-W-UKO, (XYZ) Unknown Show option");
    EXPECT_EQ(fake::row(3), "KOV-W-UKO, (<null>) Unknown Define option");
    EXPECT_EQ(fake::row(4), "KOV-W-UKO, (<null>) Unknown Show option");
    EXPECT_EQ(fake::attribute(2, 1), 12);
}

}  // namespace
