/*
 * Runs external commands against a fake machine that records each program start and returns
 * prepared results. EXTERNAL_CMD translates the command word as a logical name, builds a "/c" tail
 * for the command processor, and reports a failed start or a non-zero status on the screen. The
 * processor's path comes from GET_COMSPEC, which must run after the environment is set and before
 * any command. Starting the processor interactively and the table of error texts are checked here
 * as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/comspec.h"
#include "core/error_texts.h"
#include "shell/external.h"
#include "core/messages.h"
#include "names/name_table.h"
#include "names/resolve.h"
#include "shell/main_loop.h"
#include "tests/fake/fake_platform.h"

namespace {

class External : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        reset_name_tables();
        SET_COLOURS(1);
        fake::machine().environment = {"COMSPEC=C:\\COMMAND.COM"};
        GET_COMSPEC();
    }
    void run(const char* word, const char* arguments) { EXTERNAL_CMD(word, arguments); }
};

TEST_F(External, BuildsTheCommandLineWithTranslatedWord) {
    NAME_STORE(logical_table, "ED", "C:\\BIN\\EDIT.EXE");
    run("VER", "");
    run("ED", "FILE.TXT");
    run("DIR", "*.txt");
    const auto& starts = fake::machine().starts;
    ASSERT_EQ(starts.size(), 3u);
    EXPECT_EQ(starts[0].path, "C:\\COMMAND.COM");
    // The blank after the word is there even when no arguments follow.
    EXPECT_EQ(starts[0].tail, "/c VER ");
    EXPECT_EQ(starts[1].tail, "/c C:\\BIN\\EDIT.EXE FILE.TXT");
    EXPECT_EQ(starts[2].tail, "/c DIR *.txt");
}

TEST_F(External, PreparesAFreshClearedRowInTheInputColour) {
    // The screen model counts rows from 0 and fake::row from 1, so this text stands in row 4 and
    // the command must leave row 5 empty with the cursor at its first column.
    fake::machine().screen.move_to(3, 0);
    platform::console_write("xxxxxxxxxxxxxxxx", 16);
    fake::machine().screen.move_to(3, 4);
    run("VER", "");
    EXPECT_EQ(fake::row(5), "");
    EXPECT_EQ(platform::console_cursor().row, 5);
    EXPECT_EQ(platform::console_cursor().column, 1);
    EXPECT_EQ(current_colour, 2);
}

TEST_F(External, ReportsFailuresWithTheErrorOfThisRunOnly) {
    auto& m = fake::machine();
    // One result is used per run: -1 means the start itself failed and start_error gives the
    // reason, 1 is the status of a processor that did run, and 0 is success.
    m.start_results = {-1, 1, 0};
    m.start_error = 2;
    run("NOSUCH", "");
    EXPECT_EQ(fake::row(3), "KOV-E-EXTCMD, Error Status returned -> No such file or directory");
    EXPECT_EQ(fake::attribute(3, 1), 12);
    // A command processor that started and ended with status 1: no stale reason.
    run("FAILS", "");
    bool found = false;
    for (int r = 1; r <= 25; ++r) found |= fake::row(r) == "KOV-E-EXTCMD, Error Status returned -> Error 0";
    EXPECT_TRUE(found);
    // Counts the messages before and after, since a successful run must add none while the earlier
    // ones are still on the screen.
    int before = 0;
    for (int r = 1; r <= 25; ++r) before += fake::row(r).find("EXTCMD") != std::string::npos;
    run("WORKS", "");
    int after = 0;
    for (int r = 1; r <= 25; ++r) after += fake::row(r).find("EXTCMD") != std::string::npos;
    EXPECT_EQ(before, after);
}

TEST_F(External, NeverRunsALineLongerThanTheCommandTail) {
    // The "/c X " in front takes five characters, so 122 makes 127 and is refused before anything
    // is started, while 120 makes 125 and runs.
    std::string arguments(122, 'a');  // "/c X " + 122 = 127 characters
    run("X", arguments.c_str());
    EXPECT_TRUE(fake::machine().starts.empty());
    bool found = false;
    for (int r = 1; r <= 25; ++r) found |= fake::row(r) == "KOV-E-EXTCMD, Error Status returned -> Arg list too big";
    EXPECT_TRUE(found);
    run("X", std::string(120, 'a').c_str());  // exactly 125
    EXPECT_EQ(fake::machine().starts.size(), 1u);
}

// Numbers without a text of their own, negative ones included, give "Unknown error".
TEST_F(External, ErrorTextsByNumber) {
    const std::pair<int, const char*> cases[] = {
        {0, "Error 0\n"},          {2, "No such file or directory\n"}, {5, "Permission denied\n"},
        {14, "Unknown error\n"},   {20, "Arg list too big\n"},          {21, "Exec format error\n"},
        {22, "Cross-device link\n"}, {23, "Unknown error\n"},          {33, "Math argument\n"},
        {35, "File already exists\n"}, {36, "Unknown error\n"},        {-1, "Unknown error\n"},
    };
    for (const auto& c : cases) EXPECT_STREQ(error_text(c.first), c.second) << c.first;
}

TEST_F(External, MissingOrEmptyComspecEndsWithStatusOne) {
    for (const char* environment : {"PATH=C:\\", "COMSPEC="}) {
        // SetUp has already read a valid COMSPEC, so each round starts from a fresh machine. The
        // status begins at -1, so a return without an exit fails the check.
        fake::reset();
        fake::machine().environment = {environment};
        int status = -1;
        try {
            GET_COMSPEC();
        } catch (const fake::ProgramExit& exit) {
            status = exit.status;
        }
        EXPECT_EQ(status, 1) << environment;
        EXPECT_EQ(fake::machine().err, "\nNo COMSPEC variable in Environment\n");
        EXPECT_EQ(fake::row(1), "");
    }
}

TEST_F(External, LongComspecIsKeptWhole) {
    // 115 characters in all: 3 for the root, 100 for the directory and 12 for the file name with
    // its backslash.
    std::string path = "C:\\" + std::string(100, 'D') + "\\COMMAND.COM";
    fake::machine().environment = {"COMSPEC=" + path};
    GET_COMSPEC();
    run("VER", "");
    EXPECT_EQ(fake::machine().starts.back().path, path);
}

TEST_F(External, DosStartsAnInteractiveCommandProcessor) {
    // The first start succeeds and must print nothing; the second fails and must write the
    // message. The argument is not passed on, so the tail is empty.
    fake::machine().start_results = {0, -1};
    DOS_CMD("ignored");
    EXPECT_EQ(fake::machine().starts.back().tail, "");
    EXPECT_EQ(current_colour, 7);
    EXPECT_EQ(fake::machine().err, "");
    DOS_CMD("");
    EXPECT_EQ(fake::machine().err, "\nEXEC of COMMAND.COM failed\n");
}

}  // namespace
