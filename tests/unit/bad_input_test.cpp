// Bad input of every kind, fed to the whole shell on the fake machine: each must end with a
// clear message or a plain refusal, and leave the tables, the history and the prompt whole.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/comspec.h"
#include "core/error_texts.h"
#include "shell/external.h"
#include "commands/small.h"
#include "shell/main_loop.h"
#include "shell/start.h"
#include "input/acquisition.h"
#include "input/editor.h"
#include "input/history.h"
#include "names/name_table.h"
#include "platform/platform.h"
#include "tests/fake/fake_platform.h"
#include "tests/unit/shell_harness.h"

namespace {

int find_row_starting(const std::string& start) {
    for (int r = 1; r <= 25; ++r)
        if (fake::row(r).rfind(start, 0) == 0) return r;
    return 0;
}

int count_rows(const std::string& text) {
    int count = 0;
    for (int r = 1; r <= 25; ++r) count += fake::row(r) == text;
    return count;
}

// The screen's rows joined without breaks, so that a text wrapped over rows is found whole.
std::string screen_text() {
    std::string all;
    for (int r = 1; r <= 25; ++r) {
        std::string row = fake::row(r);
        row.resize(80, ' ');
        all += row;
    }
    return all;
}

std::string symbol_value(const char* name) {
    const char* value = nullptr;
    NameNode* node = nullptr;
    if (NAME_LOOKUP(symbol_table, name, &value, &node) != 1) return "<none>";
    return value;
}

std::string history_entry(int index) {
    const char* entry = command_history.slots[index];
    return entry ? entry : "<none>";
}

std::string repeat(char c, size_t count) { return std::string(count, c); }

class BadInput : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        fake::machine().environment = {"COMSPEC=C:\\COMMAND.COM"};
    }
    // A shell stopped with a command file open leaves its stream behind.
    void TearDown() override {
        if (cmdfile_stream) platform::stream_close(cmdfile_stream);
        cmdfile_stream = nullptr;
        cmdfile_active = 0;
    }
};

// ---------------------------------------------------------------- long lines

// A line runs only when the user ends it: past the limit of 82 characters every key rings
// the bell and is not stored; the Enter after them says characters were left out and shows
// the line again, and only a second Enter runs what the screen shows.
TEST_F(BadInput, KeyboardLineTakesNoMoreThanEightyTwoCharacters) {
    const size_t typed_cases[] = {77, 78, 79, 81, 160, 250};  // characters after "say "
    for (size_t typed : typed_cases) {
        TearDown();
        SetUp();
        size_t kept = typed < 78 ? typed : 78;
        std::string keys = "define symbol keep \"old\"\r";
        keys += "say " + repeat('a', typed) + (typed > kept ? "\r\r" : "\r");
        keys += "say 'keep'\r" + std::string("\0H\r", 3) + "exit\r";
        ASSERT_EQ(run_shell(keys), 0) << typed;
        EXPECT_NE(find_row(repeat('a', kept)), 0) << typed;
        EXPECT_EQ(find_row("KOV-W-CHLEFT, Characters left out of the line; Enter again runs it as shown") != 0,
                  typed > kept) << typed;
        EXPECT_EQ(fake::machine().bells, static_cast<int>(typed - kept)) << typed;
        EXPECT_TRUE(fake::machine().starts.empty()) << typed;
        EXPECT_EQ(find_row("KOV-E-CNF, No Command on line"), 0) << typed;
        // The definition made before survives, and Up still recalls the line before.
        EXPECT_EQ(count_rows("OLD"), 2) << typed;
        EXPECT_EQ(symbol_value("KEEP"), "OLD") << typed;
        EXPECT_EQ(history_entry(0), "exit") << typed;
        EXPECT_EQ(history_entry(1), "say 'keep'") << typed;
        EXPECT_EQ(history_entry(2), "say " + repeat('a', kept)) << typed;
    }
}

// A command-file line longer than 81 characters is not run at all, and the file and the
// line are named; the lines after it run as usual.
TEST_F(BadInput, CommandFileLineLongerThanEightyOneCharactersIsNotRun) {
    const size_t lengths[] = {80, 81, 82, 100, 300};  // of the whole line, "say " included
    for (size_t length : lengths) {
        TearDown();
        SetUp();
        std::string line = "say " + repeat('y', length - 4);
        fake::add_file("C:\\LONG.CMD", "say first\r\n" + line + "\r\nsay next\r\n");
        ASSERT_EQ(run_shell("@long.cmd\rexit\r"), 0) << length;
        int first = find_row("first");
        ASSERT_NE(first, 0) << length;
        if (length <= 81) {
            EXPECT_EQ(fake::row(first + 1), repeat('y', length - 4)) << length;
        } else {
            EXPECT_EQ(fake::row(first + 1), "KOV-W-LINSKIP, LONG.CMD line 2 not run: longer than a command line")
                << length;
            EXPECT_EQ(screen_text().find("yyyy"), std::string::npos) << length;
        }
        EXPECT_EQ(fake::row(first + 2), "next") << length;
        EXPECT_TRUE(fake::machine().starts.empty()) << length;
        EXPECT_EQ(find_row("KOV-E-CNF, No Command on line"), 0) << length;
        EXPECT_EQ(cmdfile_active, 0) << length;
    }
}

// ---------------------------------------------------------------- odd bytes

TEST_F(BadInput, OddBytesTypedAtThePrompt) {
    struct Case {
        std::string typed, said;
    };
    const Case cases[] = {
        {"say a\xff" "b\r", "a\xff" "b"},
        {"say a\x1a" "b\r", "a\x1a" "b"},
        {"say a\tb\r", "a b"},
        {"say a\t\t \tb\r", "a b"},
        // A NUL starts an extended key: with the scan code of Ctrl-2 it is a key the editor ignores.
        {std::string("say a\0\x03" "b\r", 9), "ab"},
        {"say a\x03" "b\r", "a\x03" "b"},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        ASSERT_EQ(run_shell("define symbol keep \"old\"\r" + c.typed + "say 'keep'\rexit\r"), 0) << c.said;
        int said = find_row(c.said);
        EXPECT_NE(said, 0) << c.said;
        EXPECT_EQ(fake::row(said + 2), "OLD") << c.said;
        EXPECT_TRUE(fake::machine().starts.empty()) << c.said;
    }
}

TEST_F(BadInput, OddBytesInCommandFiles) {
    struct Case {
        std::string contents;
        std::vector<std::string> said;  // rows SAY shows, in order
    };
    const Case cases[] = {
        {"say a\xff" "b\r\nsay end\r\n", {"a\xff" "b", "end"}},
        {"say a\tb\r\nsay end\r\n", {"a b", "end"}},
        // A NUL ends the text of its line; the next line is read as usual.
        {std::string("say a\0b\r\nsay end\r\n", 18), {"a", "end"}},
        // Ctrl-Z ends the file: what stands before it on its line still runs.
        {"say a\r\nsay b\x1asay lost\r\n", {"a", "b"}},
        {"\x1asay lost\r\n", {}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        fake::add_file("C:\\ODD.CMD", c.contents);
        ASSERT_EQ(run_shell("define symbol keep \"old\"\r@odd.cmd\rsay 'keep'\rexit\r"), 0) << c.contents;
        int at = find_row("KOV$@odd.cmd");
        ASSERT_NE(at, 0) << c.contents;
        for (const std::string& said : c.said) EXPECT_EQ(fake::row(++at), said) << c.contents;
        EXPECT_EQ(fake::row(++at), "KOV$say 'keep'") << c.contents;
        EXPECT_EQ(fake::row(++at), "OLD") << c.contents;
        EXPECT_EQ(screen_text().find("lost"), std::string::npos) << c.contents;
        EXPECT_EQ(cmdfile_active, 0) << c.contents;
    }
}

TEST_F(BadInput, LineEndsOfOtherSystems) {
    // Line feeds alone end lines; carriage returns alone do not, and fold into blanks.
    fake::add_file("C:\\LF.CMD", "say one\nsay two\n");
    fake::add_file("C:\\CR.CMD", "say three\rsay four\r");
    ASSERT_EQ(run_shell("@lf.cmd\r@cr.cmd\rsay after\rexit\r"), 0);
    int lf = find_row("KOV$@lf.cmd");
    ASSERT_NE(lf, 0);
    EXPECT_EQ(fake::row(lf + 1), "one");
    EXPECT_EQ(fake::row(lf + 2), "two");
    EXPECT_EQ(fake::row(lf + 4), "three say four");
    EXPECT_EQ(fake::row(lf + 6), "after");
    EXPECT_EQ(cmdfile_active, 0);
}

// ---------------------------------------------------------------- files and places

TEST_F(BadInput, CommandFileThatIsADirectory) {
    fake::add_directory("C:\\CMDS");
    fake::add_directory("C:\\KOV\\SUB.CMD");
    fake::machine().environment.push_back("KOVDIR=C:\\CMDS");
    fake::add_file("C:\\F.CMD", "@\\cmds\r\nsay lost\r\n");
    ASSERT_EQ(run_shell("define symbol keep \"old\"\rgetfl c:\\cmds\rgetfl sub.cmd\r@f.cmd\rsay 'keep'\rexit\r"), 0);
    EXPECT_EQ(count_rows("KOV-E-OPNE, Error opening C:\\CMDS as input: Permission denied"), 1);
    // Found nowhere as a file, the directory of that name in home_dir is the last try.
    EXPECT_EQ(count_rows("KOV-E-OPNE, Error opening SUB.CMD as input: Permission denied"), 1);
    EXPECT_EQ(count_rows("KOV-E-OPNE, Error opening \\CMDS as input: Permission denied"), 1);
    EXPECT_EQ(find_row("lost"), 0);
    EXPECT_NE(find_row("OLD"), 0);
    EXPECT_EQ(cmdfile_active, 0);
}

TEST_F(BadInput, KovdirWithoutBackslashOrNamingNothing) {
    struct Case {
        std::string kovdir;
        bool found;
    };
    const Case cases[] = {
        {"C:\\CMDS", true}, {"c:\\cmds\\", true}, {"C:\\NOWHERE", false}, {"C:\\NOWHERE\\", false}, {"", false},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        fake::add_directory("C:\\CMDS");
        fake::add_directory("C:\\WORK");
        fake::add_file("C:\\CMDS\\TOOL.CMD", "say tool here\r\n");
        fake::machine().environment.push_back("KOVDIR=" + c.kovdir);
        ASSERT_EQ(run_shell("cd \\work\rgetfl tool.cmd\rsay after\rexit\r"), 0) << c.kovdir;
        EXPECT_EQ(find_row("tool here") != 0, c.found) << c.kovdir;
        EXPECT_EQ(find_row("KOV-E-OPNE, Error opening TOOL.CMD as input: No such file or directory") != 0, !c.found)
            << c.kovdir;
        EXPECT_NE(find_row("after"), 0) << c.kovdir;
    }
}

// ---------------------------------------------------------------- COMSPEC

TEST_F(BadInput, MissingOrEmptyComspecStopsBeforeTheBanner) {
    for (const char* environment : {"PATH=C:\\", "COMSPEC="}) {
        TearDown();
        SetUp();
        fake::machine().environment = {environment};
        EXPECT_EQ(run_shell("exit\r"), 1) << environment;
        EXPECT_EQ(fake::machine().err, "\nNo COMSPEC variable in Environment\n") << environment;
        EXPECT_EQ(find_row_starting("KOV-I-Start"), 0) << environment;
    }
}

TEST_F(BadInput, ComspecOfAHundredCharactersIsStartedWhole) {
    std::string comspec = "C:\\" + repeat('D', 95) + "\\C";
    ASSERT_EQ(comspec.size(), 100u);
    fake::machine().environment = {"COMSPEC=" + comspec};
    fake::machine().start_results = {-1, 0, -1};
    ASSERT_EQ(run_shell("define symbol keep \"old\"\rver\rver\rdos\rsay 'keep'\rexit\r"), 0);
    ASSERT_EQ(fake::machine().starts.size(), 3u);
    for (const fake::ProgramStart& start : fake::machine().starts) EXPECT_EQ(start.path, comspec);
    EXPECT_EQ(comspec_path, comspec);
    EXPECT_EQ(count_rows("KOV-E-EXTCMD, Error Status returned -> No such file or directory"), 1);
    EXPECT_EQ(fake::machine().err, "\nEXEC of COMMAND.COM failed\n");
    EXPECT_NE(find_row("OLD"), 0);
}

// ---------------------------------------------------------------- many names, no memory

std::string descending_definitions(int count) {
    std::string file;
    char line[64];
    for (int n = count - 1; n >= 0; --n) {
        std::snprintf(line, sizeof line, "define symbol n%04d \"value %d\"\r\n", n, n);
        file += line;
    }
    return file;
}

TEST_F(BadInput, TwoThousandNamesInDescendingOrder) {
    fake::add_file("C:\\MANY.CMD", descending_definitions(2000));
    ASSERT_EQ(run_shell("@many.cmd\rshow symbol n0000\rshow symbol n1999\rshow symbol n1000\rn0500\rexit\r"), 0);
    EXPECT_EQ(find_row_starting("KOV-I-ADDSYM"), 0);
    EXPECT_NE(find_row("Symbol: N0000 = \"VALUE 0\""), 0);
    EXPECT_NE(find_row("Symbol: N1999 = \"VALUE 1999\""), 0);
    EXPECT_NE(find_row("Symbol: N1000 = \"VALUE 1000\""), 0);
    ASSERT_EQ(fake::machine().starts.size(), 1u);
    EXPECT_EQ(fake::machine().starts[0].tail, "/c VALUE 500");
    char name[16];
    for (int n = 0; n < 2000; ++n) {
        std::snprintf(name, sizeof name, "N%04d", n);
        ASSERT_EQ(symbol_value(name), "VALUE " + std::to_string(n)) << name;
    }
}

// Names that did not come back after a program (DOS: no memory for them, or a changed swap
// area): one warning before the next prompt, both tables empty, and the next definitions,
// lookups and programs work as in a fresh session; it is said once, not after every command.
TEST_F(BadInput, NamesLostAfterAProgramLeaveEmptyTablesThatWorkAgain) {
    fake::machine().environment = {"COMSPEC=C:\\COMMAND.COM"};
    fake::machine().names.lose_at_next_program = true;
    ASSERT_EQ(run_shell("define symbol one 1\rdefine logical drv c:\\\rdir\rsay 'one'\rshow logical drv\r"
                        "define symbol two 2\rsay 'two'\rdir\rexit\r"),
              0);
    EXPECT_EQ(count_rows("KOV-W-NAMELOST, Symbols and logical names lost while the program ran"), 1);
    EXPECT_GT(find_row_starting("KOV-W-NAMELOST"), find_row("KOV$dir"));
    EXPECT_EQ(symbol_value("ONE"), "<none>");
    EXPECT_EQ(symbol_value("TWO"), "2");
    EXPECT_NE(find_row("KOV-W-SNF, Logical (DRV) not found"), 0);
    EXPECT_EQ(fake::machine().starts.size(), 2u);
}

// A long loop of definitions with long values, as a command file: the heap runs out, each
// definition that does not fit says so and stores nothing, and the session goes on: the
// next lines are read, edited, recalled and run, and what was stored stays.
TEST_F(BadInput, DefinitionsThatExhaustTheHeapFailOneByOne) {
    for (size_t heap : {size_t{12 * 1024}, size_t{640 * 1024}}) {
        TearDown();
        fake::reset(heap);
        fake::machine().environment = {"COMSPEC=C:\\COMMAND.COM"};
        std::string file;
        char line[100];
        for (int n = 0; n < 12000; ++n) {
            std::snprintf(line, sizeof line, "define symbol s%05d \"%s\"\r\n", n, repeat('v', 50).c_str());
            file += line;
        }
        fake::add_file("C:\\FILL.CMD", file);
        EXPECT_EQ(run_shell("@fill.cmd\rsay reached 's00000'\rexit\r"), 0) << heap;
        EXPECT_EQ(find_row_starting("KOV-F-NOMEM"), 0) << heap;
        EXPECT_NE(find_row("KOV-E-NOROOM, Symbol (S11999) not stored: no memory left for it"), 0) << heap;
        EXPECT_NE(find_row("reached " + repeat('V', 50)), 0) << heap;

        // A full history and RECALL's window on the full heap, then a program.
        TearDown();
        fake::reset(heap);
        fake::machine().environment = {"COMSPEC=C:\\COMMAND.COM"};
        fake::add_file("C:\\FILL.CMD", file);
        std::string keys = "@fill.cmd\r";
        for (int n = 0; n < 20; ++n) keys += "say line " + std::to_string(n) + "\r";
        keys += "recall\r\r\rdir\rexit\r";
        EXPECT_EQ(run_shell(keys), 0) << heap;
        EXPECT_EQ(find_row_starting("KOV-F-NOMEM"), 0) << heap;
        ASSERT_EQ(fake::machine().starts.size(), 1u) << heap;
        EXPECT_EQ(fake::machine().starts[0].tail, "/c DIR ") << heap;
        EXPECT_EQ(count_rows("line 19"), 2) << heap;  // once typed, once recalled
        EXPECT_EQ(symbol_value("S00000"), repeat('V', 50)) << heap;
        EXPECT_EQ(symbol_value("S11999"), "<none>") << heap;
    }
}

// ---------------------------------------------------------------- 255 characters

// Typed lines stay below 82 characters here; the values grow by substitution.
TEST_F(BadInput, SubstitutionsPastTwoHundredFiftyFiveCharacters) {
    std::string keys = "define symbol a \"" + repeat('q', 60) + "\"\r";
    keys += "define symbol b \"'a''a''a''a'\"\r";             // a value of 240 characters
    keys += "define symbol c \"'b''b'\"\r";                   // the second 240 does not fit
    keys += "define symbol cmd \"say 'a''a'\"\r";
    keys += "clear\r";
    keys += "say 'a''a''a''a''a' tail\r";                     // the fifth value does not fit
    keys += "say 'a''a''a''a' " + repeat('x', 30) + "\r";     // plain text is cut at 255
    keys += "show symbol c\r";
    keys += "exit\r";
    ASSERT_EQ(run_shell(keys), 0);
    std::string q60 = repeat('Q', 60);
    std::string q240 = q60 + q60 + q60 + q60;
    EXPECT_EQ(symbol_value("B"), q240);
    EXPECT_EQ(symbol_value("C"), q240);
    EXPECT_EQ(symbol_value("CMD"), "SAY " + q60 + q60);
    auto shown = [](const std::string& text) { return text + repeat(' ', 80 - text.size() % 80); };
    std::string screen = screen_text();
    EXPECT_NE(screen.find(shown(q240 + " tail")), std::string::npos);
    EXPECT_NE(screen.find(shown(q240 + " " + repeat('x', 14))), std::string::npos);
    EXPECT_NE(screen.find(shown("Symbol: C = \"" + q240 + "\"")), std::string::npos);
    EXPECT_TRUE(fake::machine().starts.empty());
}

TEST_F(BadInput, SymbolCommandTooLongRunsNothing) {
    std::string keys = "define symbol a \"" + repeat('q', 60) + "\"\r";
    keys += "define symbol cmd \"say 'a''a'\"\rcmd\rsay after\rexit\r";
    ASSERT_EQ(run_shell(keys), 0);
    int long_command = find_row("KOV-E-LONGCMD, Command from symbol CMD too long");
    ASSERT_NE(long_command, 0);
    // The report says it all: no "No Command on line" after it.
    EXPECT_EQ(fake::row(long_command + 1), "KOV$say after");
    EXPECT_EQ(find_row(repeat('Q', 80)), 0);
    EXPECT_TRUE(fake::machine().starts.empty());
}

TEST_F(BadInput, LogicalTranslationPastTwoHundredFiftyFiveCharacters) {
    std::string directory = "C:\\" + repeat('D', 55);
    std::string keys = "define logical l \"c:\\" + repeat('d', 55) + "\"\r";
    keys += "type l:a l:b l:c l:d l:e\rgetfl l:f.cmd l:g l:h l:i l:j\rsay after\rexit\r";
    ASSERT_EQ(run_shell(keys), 0);
    // Too long for a DOS command tail: refused, never run cut short.
    EXPECT_TRUE(fake::machine().starts.empty());
    EXPECT_EQ(count_rows("KOV-E-EXTCMD, Error Status returned -> Arg list too big"), 1);
    EXPECT_NE(screen_text().find("KOV-E-OPNE, Error opening " + directory + "\\F.CMD as input: No such file"),
              std::string::npos);
    EXPECT_NE(find_row("after"), 0);
}

// ---------------------------------------------------------------- prompt

TEST_F(BadInput, PromptOfTwoHundredCharactersFromTheEnvironment) {
    std::string prompt;
    for (int i = 0; i < 20; ++i) prompt += "0123456789";
    fake::machine().environment.push_back("PROMPT=" + prompt);
    // Editing keys on the line that starts on the row below the prompt.
    std::string keys = "say abc";
    keys += std::string("\0K\0K", 4) + "X" + std::string("\0G", 2) + "\x08" + std::string("\0O", 2) + "\x08" + "d\r";
    keys += "exit\r";
    ASSERT_EQ(run_shell(keys), 0);
    std::string shown = prompt.substr(0, 81);
    EXPECT_NE(screen_text().find("KOV$" + shown + "say aXbd"), std::string::npos);
    EXPECT_EQ(screen_text().find(prompt.substr(0, 82)), std::string::npos);
    EXPECT_NE(find_row("aXbd"), 0);
}

TEST_F(BadInput, PromptCommandWithTwoHundredCharacters) {
    std::string keys = "define symbol p \"" + repeat('p', 60) + "\"\r";
    std::string codes;
    for (int i = 0; i < 30; ++i) codes += "$p";
    keys += "prompt 'p''p''p'\rsay one\rprompt " + codes + "\rsay two\rexit\r";
    ASSERT_EQ(run_shell(keys), 0);
    const char* stored = platform::env_get("PROMPT");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(std::string(stored), codes);
    std::string screen = screen_text();
    // The PROMPT command keeps what fits its 83-byte entry, 75 characters; a rendering is
    // cut at 81 characters.
    EXPECT_NE(screen.find("KOV$" + repeat('P', 75) + "say one"), std::string::npos);
    std::string drives;
    for (int i = 0; i < 27; ++i) drives += "C:\\";
    EXPECT_NE(screen.find("KOV$" + drives + "say two"), std::string::npos);
    EXPECT_NE(find_row("two"), 0);
}

TEST_F(BadInput, PromptOfManyRowsAtTheBottomOfTheScreen) {
    // Each $_ starts a row, so the prompt scrolls the screen before the line begins; the
    // editor then works on a line that wraps and scrolls again.
    std::string codes;
    for (int i = 0; i < 8; ++i) codes += "$_";
    std::string keys = "prompt " + codes + "end>\r";
    keys += "say " + repeat('m', 76) + std::string("\0G\0M\0M\0M\0M\0M", 12) + "Z" + std::string("\0O", 2) + "\x08" + ".\r";
    keys += "exit\r";
    ASSERT_EQ(run_shell(keys), 0);
    EXPECT_NE(find_row("mZ" + repeat('m', 74) + "."), 0);
    EXPECT_NE(screen_text().find("end>say mZ" + repeat('m', 74) + ". "), std::string::npos);
}

// ---------------------------------------------------------------- self-reference

TEST_F(BadInput, SymbolsThatNameThemselves) {
    std::string keys = "define symbol x \"x\"\rx\r";      // as command word: once, to DOS
    keys += "define symbol w \"w %\"\rw a b\r";
    keys += "define symbol v \"a\"\rdefine symbol v \"'v'b\"\rdefine symbol v \"'v''v'\"\r";  // the old value, once
    keys += "say 'v'\r";
    ASSERT_EQ(run_shell(keys), kNotEnded);
    std::vector<std::string> tails;
    for (const fake::ProgramStart& start : fake::machine().starts) tails.push_back(start.tail);
    EXPECT_EQ(tails, (std::vector<std::string>{"/c X ", "/c W a b"}));
    EXPECT_EQ(symbol_value("V"), "ABAB");
    EXPECT_NE(find_row("ABAB"), 0);

    // No command can put an apostrophe into a value, so such values are stored directly:
    // an inserted value is never scanned again.
    NAME_STORE(symbol_table, "Y", "SAY 'Y'");
    NAME_STORE(symbol_table, "Z", "'Z' and 'Z'");
    fake::type("y\rsay 'z'\rexit\r");
    int status = kNotEnded;
    try {
        for (;;) run_one_command();
    } catch (const fake::ProgramExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 0);
    EXPECT_NE(find_row("SAY 'Y'"), 0);
    EXPECT_NE(find_row("'Z' and 'Z'"), 0);
    EXPECT_EQ(fake::machine().starts.size(), 2u);
}

}  // namespace
