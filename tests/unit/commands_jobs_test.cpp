// FG, JOBS and EXIT with stopped programs, on a fake machine whose programs stop on request.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"
#include "tests/unit/shell_harness.h"

namespace {

class Jobs : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        fake::machine().environment = {"COMSPEC=C:\\COMMAND.COM"};
        fake::machine().job_control = true;
    }
    static int count_rows(const std::string& text) {
        int count = 0;
        for (int row = 1; row <= 25; ++row) count += fake::row(row) == text;
        return count;
    }
};

TEST_F(Jobs, WithoutJobControlFgAndJobsArePrograms) {
    fake::machine().job_control = false;
    EXPECT_EQ(run_shell("fg\rjobs\rexit\r"), 0);
    ASSERT_EQ(fake::machine().starts.size(), 2u);
    EXPECT_EQ(fake::machine().starts[0].tail, "/c FG ");
    EXPECT_EQ(fake::machine().starts[1].tail, "/c JOBS ");
}

TEST_F(Jobs, AStoppedProgramIsReportedListedAndBroughtBack) {
    fake::machine().start_stops = {true, false};
    EXPECT_EQ(run_shell("vi notes\rjobs\rfg\rjobs\rfg\rexit\r"), 0);
    EXPECT_NE(find_row("KOV-I-STOPPED, [1] /c VI notes stopped: FG brings it back"), 0);
    EXPECT_EQ(find_row("KOV-E-EXTCMD, Error Status returned -> Error 0"), 0);  // a stop is no failure
    EXPECT_NE(find_row("[1]+ /c VI notes"), 0);
    EXPECT_EQ(fake::machine().resumed, std::vector<uint16_t>{1});
    // FG shows what goes on, in the input colour.
    int shown = find_row("/c VI notes");
    ASSERT_NE(shown, 0);
    EXPECT_EQ(fake::attribute(shown, 1), 2);
    EXPECT_EQ(count_rows("KOV-I-NOJOBS, No stopped programs"), 2);  // JOBS, then FG, with none
}

TEST_F(Jobs, FgTakesTheNewestOrANumber) {
    fake::machine().start_stops = {true, true, true, true, false, false};
    EXPECT_EQ(run_shell("one\rtwo\rthree\rjobs\rfg 3\rfg x\rfg %1\rfg 1\rfg\rexit\rexit\r"), 0);  // two stays stopped
    EXPECT_NE(find_row("[1]  /c ONE"), 0);
    EXPECT_NE(find_row("[2]  /c TWO"), 0);
    EXPECT_NE(find_row("[3]+ /c THREE"), 0);
    // Three stops again and keeps its number; x is no number; 1 is gone once it ended.
    EXPECT_EQ(count_rows("KOV-I-STOPPED, [3] /c THREE stopped: FG brings it back"), 2);
    EXPECT_NE(find_row("KOV-W-NOJOB, No stopped program [x]"), 0);
    EXPECT_NE(find_row("KOV-W-NOJOB, No stopped program [1]"), 0);
    // FG alone: the newest, which is three again after it stopped a second time.
    EXPECT_EQ(fake::machine().resumed, (std::vector<uint16_t>{3, 1, 3}));
}

TEST_F(Jobs, ExitSaysOnceAfterEachStopThenEnds) {
    fake::machine().start_stops = {true, true};
    EXPECT_EQ(run_shell("one\rexit\rtwo\rexit\rsay on\rexit\r"), 0);
    EXPECT_EQ(count_rows("KOV-W-JOBSLEFT, Programs are stopped: EXIT again ends them"), 2);
    EXPECT_NE(find_row("on"), 0);
    EXPECT_EQ(fake::machine().starts.size(), 2u);
}

TEST_F(Jobs, ExitEndsAtOnceWithNothingStopped) {
    fake::machine().start_stops = {true, false};
    EXPECT_EQ(run_shell("one\rfg\rexit\r"), 0);
    EXPECT_EQ(find_row("KOV-W-JOBSLEFT, Programs are stopped: EXIT again ends them"), 0);
}

}  // namespace
