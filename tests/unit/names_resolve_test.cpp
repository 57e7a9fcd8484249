#include <gtest/gtest.h>

#include <string>

#include "core/messages.h"
#include "input/acquisition.h"
#include "input/editor.h"
#include "input/history.h"
#include "names/name_table.h"
#include "names/resolve.h"
#include "shell/main_loop.h"
#include "tests/fake/fake_platform.h"
#include "tests/unit/shell_harness.h"

namespace {

class Resolution : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        reset_name_tables();
        reset_shell();
        SET_COLOURS(1);
        NAME_STORE(symbol_table, "LI*ST", "DIR /W");
        NAME_STORE(symbol_table, "CP", "COPY % C:\\SAVE");
    }
};

void expect_resolved(const char* command, int16_t code, const char* word, const char* arguments) {
    int16_t result = resolve_command(command);
    EXPECT_EQ(result, code) << command;
    EXPECT_EQ(std::string(command_word.c_str()), word) << command;
    EXPECT_EQ(std::string(argument_text.c_str()), arguments) << command;
}

TEST_F(Resolution, CommandWordsPrefixesAndSymbols) {
    struct Case {
        const char* typed;
        const char* word;
        const char* arguments;
    };
    const Case cases[] = {
        {"dir /p", "DIR", "/p"},
        {"LI", "DIR", "/W"},
        {"LIS /P", "DIR", "/W /P"},
        {"list /p", "DIR", "/W /p"},
        {"L", "L", ""},
        {"CP A.TXT", "COPY", "A.TXT C:\\SAVE"},
        {"CP A.TXT B.TXT", "COPY", "A.TXT C:\\SAVE B.TXT"},
        {"CP", "COPY", "  C:\\SAVE"},
        {"CD\\DOS", "CD", "\\DOS"},
        {"@SETUP X", "@", "SETUP X"},
        {"SDA:", "SD", "A:"},
        {"sda:\\util x", "SD", "A:\\UTIL x"},
        {"CD..", "CD", ".."},
        {"SD/tmp", "SD", "/TMP"},
        // Only a path or a drive is an attached argument: other words are programs' names.
        {"CDROM", "CDROM", ""},
        {"sdiff a b", "SDIFF", "a b"},
        {"cdrecord -v", "CDRECORD", "-v"},
        {"CDX.BAT", "CDX.BAT", ""},
        {"SD1:", "SD1:", ""},
        {"@SETUP", "@", "SETUP"},
        {"@", "@", ""},
        {"CD", "CD", ""},
        {"CD \\DOS", "CD", "\\DOS"},
        {"dir ", "DIR", ""},
        {" dir x", "DIR", "x"},
    };
    for (const Case& c : cases) expect_resolved(c.typed, RC_COMMAND, c.word, c.arguments);
}

TEST_F(Resolution, SymbolEdges) {
    NAME_STORE(symbol_table, "CDX", "SHOULD NOT RUN");
    NAME_STORE(symbol_table, "ONE", "VER");
    NAME_STORE(symbol_table, "TWO", "COPY % TO % END");
    NAME_STORE(symbol_table, "MORE", "ECHO 'X' %");
    struct Case {
        const char* typed;
        const char* word;
        const char* arguments;
    };
    const Case cases[] = {
        {"CDX", "SHOULD", "NOT RUN"},       // no path follows CD: the word is the symbol's
        {"@CDX", "@", "CDX"},               // "@" takes whatever follows it
        {"ONE a b", "VER", "a b"},          // a one-word value keeps the typed arguments
        {"TWO a b c", "COPY", "a TO b END c"},
        {"TWO a", "COPY", "a TO  END"},     // a '%' left without a word stays empty
        {"TWO", "COPY", "  TO   END"},      // without arguments every '%' is a blank
        {"MORE x", "ECHO", "'X' x"},        // references stay for substitution
    };
    for (const Case& c : cases) expect_resolved(c.typed, RC_COMMAND, c.word, c.arguments);
}

// Nothing to run: blanks alone, or a symbol whose value is blanks alone (an empty command word
// would select the first built-in command).
TEST_F(Resolution, NoCommandWord) {
    expect_resolved("   ", RC_NO_COMMAND, "", "");
    expect_resolved("", RC_NO_COMMAND, "", "");
    NAME_STORE(symbol_table, "BLANK", "   ");
    expect_resolved("BLANK a b", RC_NO_COMMAND, "", "a b");
}

// Where names tell upper from lower case the word keeps its typed spelling beside the
// upper-case one, and an attached path keeps its case; the command table sees upper case.
TEST_F(Resolution, TypedSpellingOfTheWordWhereCaseCounts) {
    fake::machine().case_sensitive = true;
    NAME_STORE(symbol_table, "LL", "ls -l");
    struct Case {
        const char* typed;
        const char* word;
        const char* as_given;
        const char* arguments;
    };
    const Case cases[] = {
        {"head -3 f", "HEAD", "head", "-3 f"},
        {"HEAD x", "HEAD", "HEAD", "x"},
        {"./Build", "./BUILD", "./Build", ""},
        {"sd/srv/Data", "SD", "sd", "/srv/Data"},
        {"cd..", "CD", "cd", ".."},
        {"LL /tmp", "LS", "ls", "-l /tmp"},
    };
    for (const Case& c : cases) {
        expect_resolved(c.typed, RC_COMMAND, c.word, c.arguments);
        EXPECT_EQ(std::string(command_word_as_given.c_str()), c.as_given) << c.typed;
    }
}

// An expansion that would pass 82 characters runs nothing and says so.
TEST_F(Resolution, TooLongExpansionRunsNothing) {
    std::string value = "COPY % " + std::string(60, 'V');
    NAME_STORE(symbol_table, "LONG", value.c_str());
    std::string arguments(14, 'a');  // 14 + 1 + 60 + 1 + 6 = 82: just fits
    expect_resolved(("LONG " + arguments + " bbbbbb").c_str(), RC_COMMAND, "COPY",
                    (arguments + " " + std::string(60, 'V') + " bbbbbb").c_str());
    EXPECT_EQ(fake::row(2), "");

    expect_resolved(("LONG " + arguments + " bbbbbbb").c_str(), RC_NO_COMMAND, "", "");
    EXPECT_EQ(fake::row(2), "KOV-E-LONGCMD, Command from symbol LONG too long");
    EXPECT_EQ(fake::attribute(2, 1), 12);

    std::string word(90, 'W');
    NAME_STORE(symbol_table, "WIDE", word.c_str());
    expect_resolved("WIDE", RC_NO_COMMAND, "", "");
    EXPECT_EQ(fake::row(3), "KOV-E-LONGCMD, Command from symbol WIDE too long");
}

// Through line acquisition: the keys typed at the prompt.
TEST_F(Resolution, GetCmdReadsTheKeyboard) {
    char raw[83];
    char command[83];
    fake::type("LIS /P\r");
    EXPECT_EQ(GET_CMD(raw, sizeof raw, command, sizeof command), RC_COMMAND);
    EXPECT_STREQ(command_word.c_str(), "DIR");
    EXPECT_STREQ(argument_text.c_str(), "/W /P");

    fake::type("cd\\dos;cp x\r");
    EXPECT_EQ(GET_CMD(raw, sizeof raw, command, sizeof command), RC_COMMAND);
    EXPECT_STREQ(command_word.c_str(), "CD");
    EXPECT_STREQ(argument_text.c_str(), "\\DOS");
    EXPECT_EQ(GET_CMD(raw, sizeof raw, command, sizeof command), RC_COMMAND);
    EXPECT_STREQ(command_word.c_str(), "COPY");
    EXPECT_STREQ(argument_text.c_str(), "x C:\\SAVE");

    // Codes other than a command pass through and leave both areas as they were.
    fake::type("  \r");
    EXPECT_EQ(GET_CMD(raw, sizeof raw, command, sizeof command), RC_NO_COMMAND);
    EXPECT_STREQ(command_word.c_str(), "COPY");
    EXPECT_STREQ(argument_text.c_str(), "x C:\\SAVE");
}

}  // namespace
