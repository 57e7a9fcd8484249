/*
 * Tests SET and SHOW ENVIRONMENT against the environment, screen and program starts recorded by a
 * fake machine. With text, SET_CMD stores an entry or reports why it cannot; with none, it has the
 * command processor list the variables, as SHOW does without a name. The entries and the list of
 * starts are shared state that the tests read back directly. The fixture gives comspec_path a
 * value first, as the listing starts the program it names.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/heap.h"
#include "commands/environment.h"
#include "commands/small.h"
#include "core/display.h"
#include "core/comspec.h"
#include "core/error_texts.h"
#include "shell/external.h"
#include "core/messages.h"
#include "commands/define.h"
#include "commands/show.h"
#include "core/tables.h"
#include "shell/command_table.h"
#include "tests/fake/fake_platform.h"

namespace {

using Entries = std::vector<std::string>;

class Environment : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        monochrome = 0;
        SET_COLOURS(1);
        fake::machine().environment = {"COMSPEC=C:\\COMMAND.COM"};
        comspec_path = heap_text("C:\\COMMAND.COM");
    }
    static Entries entries() { return fake::machine().environment; }
};

struct SetCase {
    const char* typed;
    std::string stored;
};

TEST_F(Environment, SetStoresUpperCaseNameAndTypedValue) {
    // The text is split at the first equals sign after the name, so A=B=C gives A the value B=C.
    // One leading equals sign is dropped. Blanks are kept on both sides: "A = B" stores a name
    // that ends in a blank.
    const SetCase cases[] = {
        {"path=C:\\DOS", "PATH=C:\\DOS"},
        {"A=B=C", "A=B=C"},
        {"A = B", "A = B"},
        {"=X=y", "X=y"},
        {"lower=Mixed Case Value", "LOWER=Mixed Case Value"},
    };
    for (const SetCase& c : cases) {
        fake::machine().environment.clear();
        EXPECT_EQ(SET_CMD(c.typed), 0) << c.typed;
        EXPECT_EQ(entries(), Entries{c.stored}) << c.typed;
    }
    EXPECT_EQ(fake::row(2), "");  // storing says nothing
}

TEST_F(Environment, SetReplacesAnEntry) {
    SET_CMD("X=1");
    // The name is folded to upper case before the old entry is looked for, so x replaces X and no
    // second entry appears.
    SET_CMD("x=2");
    EXPECT_EQ(entries(), (Entries{"COMSPEC=C:\\COMMAND.COM", "X=2"}));
}

TEST_F(Environment, BadSyntax) {
    for (const char* typed : {"A", "A=", "=", "==", "==A", " "}) {
        // A fresh machine for each text puts the message on row 2 again and leaves no COMSPEC
        // entry, so anything found in the environment came from the bad command.
        fake::reset();
        SET_COLOURS(1);
        // Bad syntax still returns 0; the -1 below is kept for an environment without room.
        EXPECT_EQ(SET_CMD(typed), 0) << typed;
        EXPECT_TRUE(entries().empty()) << typed;
        EXPECT_EQ(fake::row(2), "KOV-F-BADS, Bad set command syntax") << typed;
        EXPECT_EQ(fake::attribute(2, 1), 12) << typed;
    }
}

TEST_F(Environment, FullEnvironmentIsReported) {
    // The COMSPEC entry takes 22 characters. LONG= with its 40 letters would add 45 and go past
    // 30, while S=1 adds only 3. The refused entry must not be stored in part.
    fake::machine().environment_capacity = 30;
    std::string typed = "long=" + std::string(40, 'v');
    EXPECT_EQ(SET_CMD(typed.c_str()), -1);
    EXPECT_EQ(entries(), Entries{"COMSPEC=C:\\COMMAND.COM"});
    EXPECT_EQ(fake::row(2), "KOV-E-ENVFULL, No room in environment for LONG");
    EXPECT_EQ(fake::attribute(2, 1), 12);
    // What fits still goes in.
    EXPECT_EQ(SET_CMD("S=1"), 0);
    EXPECT_EQ(entries(), (Entries{"COMSPEC=C:\\COMMAND.COM", "S=1"}));
}

TEST_F(Environment, ShowOneVariable) {
    SET_CMD("path=C:\\DOS");
    SET_CMD("A = B");
    SHOW_CMD("e path");
    EXPECT_EQ(fake::row(2), "PATH=C:\\DOS");
    EXPECT_EQ(fake::attribute(2, 1), 13);
    SHOW_CMD("ENVIRONMENT NOSUCH");
    EXPECT_EQ(fake::row(3), "KOV-W-VNF, NOSUCH not found");
    EXPECT_EQ(fake::attribute(3, 1), 12);
    // The name stored above is "A" with a blank behind it, so a plain A does not match. The result
    // is 1 even though nothing was found.
    EXPECT_EQ(SHOW_ENV("A"), 1);
    EXPECT_EQ(fake::row(4), "KOV-W-VNF, A not found");
    // No line end follows either line.
    EXPECT_EQ(platform::console_cursor().row, 4);
}

TEST_F(Environment, ListingRunsTheCommandProcessorWithoutDirectVideo) {
    SET_CMD("X=1");
    for (bool direct : {true, false}) {
        fake::machine().starts.clear();
        // Both settings are tried, since the command must put back the one it found and not simply
        // switch direct video on afterwards.
        fake::machine().direct_video = direct;
        EXPECT_EQ(SET_CMD(""), 1);
        ASSERT_EQ(fake::machine().starts.size(), 1u);
        const fake::ProgramStart& start = fake::machine().starts[0];
        EXPECT_EQ(start.path, "C:\\COMMAND.COM");
        EXPECT_EQ(start.tail, "/c SET");
        EXPECT_EQ(start.environment, (Entries{"COMSPEC=C:\\COMMAND.COM", "X=1"}));
        // This is the setting at the moment of the start: off, whatever it was before.
        EXPECT_FALSE(start.direct_video);
        EXPECT_EQ(fake::machine().direct_video, direct);
    }
    EXPECT_EQ(current_colour, 13);
}

// A command processor that cannot be started is reported as for any external command,
// with the reason the start left behind; a stale reason from before is not shown.
TEST_F(Environment, ListingFailureIsReportedAsForEveryCommand) {
    // Error 5 is the stale reason. The failing start sets 2, and the message must give the text
    // for 2.
    platform::set_error_number(5);
    fake::machine().start_results = {-1};
    fake::machine().start_error = 2;
    EXPECT_EQ(SET_CMD(""), 1);
    EXPECT_EQ(fake::row(3), "KOV-E-EXTCMD, Error Status returned -> No such file or directory");
    EXPECT_EQ(fake::attribute(3, 1), 0x0C);
    // Now the start succeeds while the old error number may still be set, so no further EXTCMD
    // line may appear below row 3.
    fake::machine().start_results = {0};
    SHOW_ENV("");
    for (int r = 4; r <= 25; ++r) EXPECT_EQ(fake::row(r).find("EXTCMD"), std::string::npos) << r;
}

TEST_F(Environment, ShowWithoutNameListsWithOneMoreRow) {
    SET_CMD("");
    platform::CursorPos after_set = platform::console_cursor();
    SHOW_CMD("E");
    platform::CursorPos after_show = platform::console_cursor();
    EXPECT_EQ(fake::machine().starts.size(), 2u);
    EXPECT_EQ(fake::machine().starts[1].tail, "/c SET");
    EXPECT_EQ(after_set.row, 2);
    // SET alone moved the cursor down one row, from 1 to 2. SHOW moves it by two, from 2 to 4,
    // because it adds a line feed of its own.
    EXPECT_EQ(after_show.row, after_set.row + 2);
    EXPECT_EQ(after_show.column, 1);
}

}  // namespace
