/*
 * Checks how the PROMPT entry of the environment becomes the prompt's text. RENDER_PROMPT expands
 * the codes of the current entry, refresh_prompt puts the result into prompt_text, and PROMPT_CMD
 * rewrites the entry. A PROMPT_CMD that succeeds empties prompt_text, so the new text appears
 * there only after refresh_prompt. SetUp fixes the directory, the date and the clock so that
 * expected texts can be exact.
 */
#include <gtest/gtest.h>

#include <string>

#include "commands/prompt.h"
#include "input/prompt.h"
#include "core/messages.h"
#include "tests/fake/fake_platform.h"

namespace {

class Prompt : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        SET_COLOURS(1);
        prompt_text.clear();
        fake::add_directory("C:\\DOS");
        platform::change_directory("C:\\DOS");
        // Tuesday 7 March 1995, 9:05:03.27.
        fake::machine().calendar = platform::CalendarTime{3, 5, 9, 7, 2, 95, 2, 65, 0};
        fake::machine().clock = platform::ClockTime{9, 5, 3, 27};
    }
    // The result is copied into a string, so a later rendering cannot change it.
    static std::string render(const std::string& setting) {
        fake::machine().environment = {"PROMPT=" + setting};
        return RENDER_PROMPT();
    }
};

struct PromptCase {
    std::string setting, shown;
};

TEST_F(Prompt, Codes) {
    // An unknown code vanishes together with its $, and so does a lone $ at the end. A backspace
    // works on the expanded text: C:\DOS> with two of them is C:\DO, and on empty text it does
    // nothing. The $ that $$ yields does not start a new code.
    const PromptCase cases[] = {
        {"$p$g", "C:\\DOS>"},
        {"$P$G", "C:\\DOS>"},
        {"$$", "$"},
        {"abc$", "abc"},
        {"a$Xb$1c$ d", "abcd"},
        {"$t", " 9:05:03.27"},
        {"$T", " 9:05:03.27"},
        {"$d", "Tue 3-07-1995"},
        {"$D", "Tue 3-07-1995"},
        {"line one$_line two", "line one\r\nline two"},
        {"$n:", "C:"},
        {"$N", "C"},
        {"$b$q$l$g$e", "|=<>\x1b"},
        {"$B$Q$L$G$E", "|=<>\x1b"},
        // A backspace takes out the character before it, as a console shows it.
        {"ab$hc", "ac"},
        {"$p$g$H$H", "C:\\DO"},
        {"$h$Hx", "x"},
        {"$$$h", ""},
        {"$$p", "$p"},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const PromptCase& c : cases) EXPECT_EQ(render(c.setting), c.shown) << c.setting;
}

TEST_F(Prompt, TimeWithTwoDigitHour) {
    // Hours below 10 are padded with a blank, as in the table above, while hundredths are padded
    // with a zero.
    fake::machine().clock = platform::ClockTime{23, 59, 0, 5};
    EXPECT_EQ(render("$t"), "23:59:00.05");
}

TEST_F(Prompt, DirectoryFollowsTheCurrentDrive) {
    fake::add_directory("A:\\");
    // Drives count from 0, so this is A.
    platform::select_drive(0);
    EXPECT_EQ(render("$n $p"), "A A:\\");
}

TEST_F(Prompt, NoPromptVariableRendersEmpty) {
    fake::machine().environment.clear();
    EXPECT_STREQ(RENDER_PROMPT(), "");
    // Old text shows that refresh_prompt overwrites it even when the result is empty.
    prompt_text.assign("stale");
    refresh_prompt();
    EXPECT_STREQ(prompt_text.c_str(), "");
}

TEST_F(Prompt, CommandStoresTheSettingAndEmptiesThePromptText) {
    fake::machine().environment = {"PATH=C:\\DOS", "PROMPT=old"};
    prompt_text.assign("old");
    EXPECT_EQ(PROMPT_CMD("$p$g"), 1);
    // Comparing the whole environment also catches an old PROMPT entry left beside the new one.
    EXPECT_EQ(fake::machine().environment, (std::vector<std::string>{"PATH=C:\\DOS", "PROMPT=$p$g"}));
    EXPECT_STREQ(prompt_text.c_str(), "");
    refresh_prompt();
    EXPECT_STREQ(prompt_text.c_str(), "C:\\DOS>");
    EXPECT_EQ(fake::row(1), "");  // PROMPT says nothing
}

TEST_F(Prompt, CommandWithoutTextChangesNothing) {
    fake::machine().environment = {"PROMPT=old"};
    prompt_text.assign("old");
    EXPECT_EQ(PROMPT_CMD(""), 1);
    EXPECT_EQ(fake::machine().environment, (std::vector<std::string>{"PROMPT=old"}));
    EXPECT_STREQ(prompt_text.c_str(), "old");
    EXPECT_EQ(fake::row(1), "");
}

TEST_F(Prompt, LongTextsAreCut) {
    std::string text(200, 'x');
    PROMPT_CMD(text.c_str());
    // The command keeps 75 characters of the setting, while a rendered prompt may have 81.
    EXPECT_EQ(fake::machine().environment, (std::vector<std::string>{"PROMPT=" + std::string(75, 'x')}));

    fake::machine().environment = {"PROMPT=" + text};
    EXPECT_EQ(std::string(RENDER_PROMPT()), std::string(81, 'x'));
    // Codes that expand near the end are cut at the same limit.
    std::string codes;
    // Each $p gives the 6 characters of C:\DOS, so 81 holds 13 whole copies and 3 characters of
    // the next.
    for (int i = 0; i < 20; ++i) codes += "$p";
    fake::machine().environment = {"PROMPT=" + codes};
    std::string shown = RENDER_PROMPT();
    ASSERT_EQ(shown.size(), 81u);
    EXPECT_EQ(shown.substr(0, 12), "C:\\DOSC:\\DOS");
    refresh_prompt();
    EXPECT_EQ(std::string(prompt_text.c_str()), shown);
}

// A full environment refuses the new prompt; the old one stays and the session goes on.
TEST_F(Prompt, FullEnvironmentKeepsThePrompt) {
    fake::machine().environment = {"PROMPT=$g"};
    fake::machine().environment_capacity = 12;
    refresh_prompt();
    // The new entry would take 15 characters, more than the 12 allowed. The refresh before it
    // filled prompt_text, so the last check shows that a refused command does not empty it.
    EXPECT_EQ(PROMPT_CMD("$p$g$p$g"), -1);
    EXPECT_EQ(fake::row(2), "KOV-E-ENVFULL, No room in environment for PROMPT");
    EXPECT_EQ(std::string(RENDER_PROMPT()), ">");
    EXPECT_EQ(std::string(prompt_text.c_str()), ">");
}

}  // namespace
