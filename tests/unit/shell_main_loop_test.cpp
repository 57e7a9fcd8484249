#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/small.h"
#include "shell/main_loop.h"
#include "shell/start.h"
#include "input/acquisition.h"
#include "input/editor.h"
#include "tests/fake/fake_platform.h"
#include "tests/unit/shell_harness.h"

namespace {

class MainLoop : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        fake::machine().environment = {"COMSPEC=C:\\COMMAND.COM"};
    }
};

TEST_F(MainLoop, StartUpFileRunsBeforeTheFirstPromptAndDefinesSilently) {
    fake::add_file("C:\\KOVSETUP.DAT", "! set up\r\n\r\ndefine symbol g \"hi\"\r\nsay 'g'\r\n");
    EXPECT_EQ(run_shell("exit\r"), 0);
    EXPECT_EQ(fake::row(1), "KOV-I-Start, KOV (V3.5.1QX/BC) Starting Wednesday July 3, 1991  14:05");
    // The define prints nothing, so the output of say comes straight before the first prompt on
    // row 4.
    EXPECT_EQ(fake::row(3), "HI");
    EXPECT_EQ(fake::row(4), "KOV$exit");
    EXPECT_EQ(find_row("KOV-E-CNF, No Command on line"), 0);
}

// Where the user has a home of their own, the start-up file never comes from the folder the
// shell was started in: KOVDIR first, then the home, under either spelling.
TEST_F(MainLoop, StartUpFileOnlyFromKovdirOrTheUsersHome) {
    struct Case {
        const char* kovdir;
        const char* home;
        const char* said;  // what the start-up file found says; "" for none
    };
    const Case cases[] = {
        {nullptr, "C:\\HOME\\ANN", "home"},
        {"C:\\CMDS", "C:\\HOME\\ANN", "kovdir"},
        {"C:\\EMPTY", "C:\\HOME\\ANN\\", "home"},
        {nullptr, "C:\\HOME\\BOB", "lower"},
        {nullptr, "C:\\NOWHERE", ""},
        {nullptr, "", ""},  // no HOME: still never the starting folder
        {"C:\\CMDS", "", "kovdir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.home);
        SetUp();
        fake::machine().users_have_homes = true;
        fake::machine().user_home = c.home;
        if (c.kovdir) fake::machine().environment.push_back(std::string("KOVDIR=") + c.kovdir);
        fake::add_file("C:\\KOVSETUP.DAT", "say current\r\n");   // where the shell starts
        fake::add_file("C:\\KOV\\KOVSETUP.DAT", "say beside\r\n");  // beside the program
        fake::add_file("C:\\CMDS\\KOVSETUP.DAT", "say kovdir\r\n");
        fake::add_file("C:\\HOME\\ANN\\KOVSETUP.DAT", "say home\r\n");
        fake::add_file("C:\\HOME\\BOB\\kovsetup.dat", "say lower\r\n");
        EXPECT_EQ(run_shell("exit\r"), 0);
        for (const char* other : {"current", "beside", "kovdir", "home", "lower"})
            EXPECT_EQ(find_row(other) != 0, std::string(other) == c.said) << other;
    }
}

// On the host a line typed with a reference to a symbol that is not defined, which would
// vanish from it, waits: a warning names it, the line is shown again, and Enter runs it.  A
// line whose references are all defined runs at once (a comment is never read); on DOS, and
// in command files, the reference goes as it always did.
TEST_F(MainLoop, TypedLineLosingAnUndefinedReferenceWaitsForASecondEnter) {
    fake::machine().case_sensitive = true;
    fake::add_file("C:\\F.CMD", "echo 'nope' f\r\n");
    EXPECT_EQ(run_shell("define symbol d \"x\"\recho rm -rf 'my files'/ ; echo 'd'\r\r"
                        "echo 'd' ! it's\r@f.cmd\rexit\r"), 0);
    int warned = find_row("KOV-W-UNDSYM, Symbol 'my' not defined; Enter again runs the line without it");
    ASSERT_NE(warned, 0);
    EXPECT_EQ(fake::row(warned + 1), "KOV$echo rm -rf 'my files'/ ; echo 'd'");
    EXPECT_EQ(fake::attribute(warned, 1), 12);
    EXPECT_EQ(fake::row(warned - 1), "KOV$echo rm -rf 'my files'/ ; echo 'd'");
    std::vector<std::string> tails;
    for (const auto& start : fake::machine().starts) tails.push_back(start.tail);
    EXPECT_EQ(tails, (std::vector<std::string>{"/c echo rm -rf files", "/c echo x", "/c echo x", "/c echo f"}));

    SetUp();
    EXPECT_EQ(run_shell("echo 'nope' z\rexit\r"), 0);
    EXPECT_EQ(find_row("KOV-W-UNDSYM"), 0);
    ASSERT_EQ(fake::machine().starts.size(), 1u);
    EXPECT_EQ(fake::machine().starts[0].tail, "/c ECHO z");
}

TEST_F(MainLoop, BuiltInsGetSymbolsOnlyExternalsGetLogicalNamesToo) {
    // With x as "a.txt", 'x' becomes A.TXT for both commands; say leaves w: alone, while type is
    // started with w: replaced by C:\WORK\.
    EXPECT_EQ(run_shell("define logical w c:\\work\rdefine symbol x \"a.txt\"\rsay w:'x'\rtype w:'x'\rexit\r"), 0);
    EXPECT_NE(find_row("w:A.TXT"), 0);
    ASSERT_EQ(fake::machine().starts.size(), 1u);
    EXPECT_EQ(fake::machine().starts[0].tail, "/c TYPE C:\\WORK\\A.TXT");
}

TEST_F(MainLoop, VerifyEchoesBeforeTheCommandRuns) {
    EXPECT_EQ(run_shell("define verify\rdir /w\rsay hi\rexit\r"), 0);
    int echo = find_row("KOV-I-VERIFY, DIR /w");
    ASSERT_NE(echo, 0);
    EXPECT_EQ(fake::attribute(echo, 1), 13);
    int say_echo = find_row("KOV-I-VERIFY, SAY hi");
    ASSERT_NE(say_echo, 0);
    EXPECT_EQ(fake::row(say_echo + 1), "hi");
    EXPECT_EQ(fake::machine().starts.at(0).tail, "/c DIR /w");
}

TEST_F(MainLoop, NoCommandAtTheKeyboardOnly) {
    fake::add_file("C:\\F.CMD", "   \r\n! note\r\n;\r\nsay end of f\r\n");
    EXPECT_EQ(run_shell("  \r@f.cmd\rexit\r"), 0);
    int reports = 0;
    // Each matching row adds 1. The blank line typed at the keyboard accounts for the one report;
    // the blank and comment lines in F.CMD add none.
    for (int r = 1; r <= 25; ++r) reports += fake::row(r) == "KOV-E-CNF, No Command on line";
    EXPECT_EQ(reports, 1);
    EXPECT_NE(find_row("end of f"), 0);
}

TEST_F(MainLoop, EndOfRedirectedKeysEndsAsExitDoes) {
    fake::machine().input_redirected = true;
    // No exit is typed, so status 0 rather than kNotEnded shows that the end of input closed the
    // shell.
    EXPECT_EQ(run_shell("define symbol kept \"yes\"\rsay 'kept'\r"), 0);
    EXPECT_NE(find_row("YES"), 0);
    bool closed = false;
    // rfind with position 0 matches only at the start of the row, so the rest of the text may
    // vary.
    for (int r = 1; r <= 25; ++r) closed |= fake::row(r).rfind("KOV-I-Alldone", 0) == 0;
    EXPECT_TRUE(closed);
}

TEST_F(MainLoop, IdleKeyWaitGivesUpTimeSlicesUnderDesqview) {
    fake::machine().desqview = true;
    fake::machine().not_ready_polls = 0;
    fake::type("");
    // The wait polls twice without a key before "exit" arrives.
    fake::machine().keys = "exit\r";
    // Set just before the run; the two empty polls account for six calls, three per poll, of which
    // the first three are checked in order.
    fake::machine().not_ready_polls = 2;
    EXPECT_EQ(run_shell(""), 0);
    const auto& calls = fake::machine().desqview_calls;
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], 0x101A);
    EXPECT_EQ(calls[1], 0x1000);
    EXPECT_EQ(calls[2], 0x1025);
}

std::string discard_key() { return std::string(1, '\0') + static_cast<char>(platform::key_discard_line); }

// Ctrl-C or Ctrl-Break in a program of a command file ends the file (and the rest of its
// line) with a warning; the next command is typed, and symbols and history are kept.  A
// break in a program typed at the prompt drops the rest of the line without a word, and does
// not stop a command file opened afterwards.
TEST_F(MainLoop, BreakInAProgramEndsTheCommandFile) {
    struct Case {
        std::string keys;
        std::vector<bool> breaks;  // per program start
        std::vector<std::string> shown, not_shown;
    };
    const Case cases[] = {
        {"define symbol keep \"kept\"\r@f.cmd\rsay 'keep'\rexit\r", {true},
         {"step-a", "KOV-W-CFABT, Command file F.CMD stopped by Ctrl-C", "KEPT", "KOV$say 'keep'"},
         {"step-b", "step-c"}},
        {"@f.cmd\rexit\r", {false, false}, {"step-a", "step-b", "step-c"}, {"KOV-W-CFABT, Command file F.CMD stopped by Ctrl-C"}},
        {"dir;say never\rsay next\rexit\r", {true}, {"next"}, {"never"}},
        {"dir\r@f.cmd\rexit\r", {true, false, false}, {"step-a", "step-b", "step-c"}, {"KOV-W-CFABT, Command file F.CMD stopped by Ctrl-C"}},
    };
    for (const Case& c : cases) {
        SetUp();
        fake::add_file("C:\\F.CMD", "say step-a\r\ndir\r\nsay step-b; say step-c\r\ndir\r\n");
        fake::machine().start_breaks = c.breaks;
        EXPECT_EQ(run_shell(c.keys), 0) << c.keys;
        for (const std::string& text : c.shown) EXPECT_NE(find_row(text), 0) << c.keys << " lacks " << text;
        for (const std::string& text : c.not_shown) EXPECT_EQ(find_row(text), 0) << c.keys << " shows " << text;
    }
}

// A file that runs itself for ever stops at a break between its lines, as does one whose
// break key was typed ahead; the keys typed after that key are the next command.
TEST_F(MainLoop, BreakBetweenLinesStopsAFileThatRunsItself) {
    fake::add_file("C:\\SELF.CMD", "say self\r\n@SELF.CMD\r\n");
    fake::machine().break_at_check = 200;
    EXPECT_EQ(run_shell("@self.cmd\rsay back\rexit\r"), 0);
    EXPECT_NE(find_row("KOV-W-CFABT, Command file SELF.CMD stopped by Ctrl-C"), 0);
    EXPECT_NE(find_row("back"), 0);

    SetUp();
    fake::add_file("C:\\SELF.CMD", "say self\r\n@SELF.CMD\r\n");
    EXPECT_EQ(run_shell("@self.cmd\r" + discard_key() + "say back\rexit\r"), 0);
    EXPECT_EQ(find_row("self"), 0);
    EXPECT_NE(find_row("KOV-W-CFABT, Command file SELF.CMD stopped by Ctrl-C"), 0);
    EXPECT_NE(find_row("KOV$say back"), 0);
    EXPECT_NE(find_row("back"), 0);
}

}  // namespace
