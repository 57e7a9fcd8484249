/*
 * Checks the message catalogues, the colours, the banners and the way the program ends, together
 * with the text formatter, the calendar and the display detection. Messages are produced on a fake
 * machine and compared by row and by colour, and a program exit arrives as an exception that
 * carries the status. The palette, the monochrome flag and the display settings are globals that
 * outlive a test, so the code sets them before use or puts them back. The heap tests shrink and
 * fill the fake heap to force the out-of-memory path.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "base/format.h"
#include "base/heap.h"
#include "core/calendar.h"
#include "core/display.h"
#include "commands/cmdfile.h"
#include "commands/define.h"
#include "commands/environment.h"
#include "commands/small.h"
#include "core/messages.h"
#include "input/history.h"
#include "names/name_table.h"
#include "names/translate.h"
#include "tests/fake/fake_platform.h"

namespace {

class Messages : public ::testing::Test {
protected:
    // The flag has to be cleared before SET_COLOURS reads it, or the palette would come out
    // monochrome. The version text is needed by the banner tests.
    void SetUp() override {
        fake::reset();
        monochrome = 0;
        init_version_text();
        SET_COLOURS(1);
    }
};

// Each message's own text names its ident; the enumeration and the catalogue must not drift.
TEST_F(Messages, CatalogueTextsCarryTheirIdentAndSeverity) {
    // The letter in front of the dash is the severity, and the whole string is what must follow
    // "KOV-" in the text. Msg::CNF, for example, has to begin with "KOV-E-CNF, ".
    const std::pair<Msg, const char*> idents[] = {
        {Msg::CNF, "E-CNF"},       {Msg::VERIFY, "I-VERIFY"}, {Msg::Start, "I-Start"},    {Msg::Alldone, "I-Alldone"},
        {Msg::NOMEM, "F-NOMEM"},   {Msg::RABT, "F-RABT"},     {Msg::INVS, "F-INVS"},      {Msg::UKO, "W-UKO"},
        {Msg::EXTCMD, "E-EXTCMD"}, {Msg::OPNE, "E-OPNE"},     {Msg::ADDSYM, "I-ADDSYM"},  {Msg::SNF, "W-SNF"},
        {Msg::BADS, "F-BADS"},     {Msg::VNF, "W-VNF"},       {Msg::HEAPLFT, "I-HEAPLFT"}, {Msg::TIM, "I-TIM"},
        {Msg::VERON, "I-VERON"},   {Msg::VEROFF, "I-VEROFF"}, {Msg::VERSION, "I-VERSION"}, {Msg::ENVFULL, "E-ENVFULL"},
        {Msg::LONGCMD, "E-LONGCMD"}, {Msg::CHLEFT, "W-CHLEFT"},  {Msg::LINSKIP, "W-LINSKIP"},
        {Msg::CFABT, "W-CFABT"},
        {Msg::UNDSYM, "W-UNDSYM"}, {Msg::NOCD, "E-NOCD"},     {Msg::NODRIVE, "E-NODRIVE"},
        {Msg::NOSWAP, "W-NOSWAP"},
        {Msg::SWAPLOST, "F-SWAPLOST"}, {Msg::STACK, "F-STACK"}, {Msg::FAULT, "F-FAULT"},
        {Msg::NOROOM, "E-NOROOM"}, {Msg::NAMELFT, "I-NAMELFT"}, {Msg::NAMELOST, "W-NAMELOST"},
        {Msg::HISTFILE, "W-HISTFILE"},
    };
    // A message added to the enumeration without a row in this list stops the test here, before
    // the loop runs.
    ASSERT_EQ(std::size(idents), static_cast<size_t>(Msg::count));
    for (const auto& [id, ident] : idents) {
        std::string prefix = std::string("KOV-") + ident + ", ";
        EXPECT_EQ(std::string(message_text(id)).substr(0, prefix.size()), prefix) << message_text(id);
        EXPECT_EQ(message_severity(id), ident[0]);
    }
    EXPECT_EQ(message_colour(Msg::UKO), 12);
    EXPECT_EQ(message_colour(Msg::ADDSYM), 13);
    EXPECT_EQ(message_colour(Msg::Start), 14);
}

TEST_F(Messages, HostCatalogueTextsCarryTheirIdentAndSeverity) {
    const std::pair<HostMsg, const char*> idents[] = {
        {HostMsg::STOPPED, "I-STOPPED"}, {HostMsg::NOJOBS, "I-NOJOBS"},   {HostMsg::NOJOB, "W-NOJOB"},
        {HostMsg::JOBSLEFT, "W-JOBSLEFT"}, {HostMsg::NOPTY, "W-NOPTY"},   {HostMsg::NOCURSOR, "W-NOCURSOR"},
    };
    ASSERT_EQ(std::size(idents), static_cast<size_t>(HostMsg::count));
    for (const auto& [id, ident] : idents) {
        std::string prefix = std::string("KOV-") + ident + ", ";
        // The text is taken by the number of the enumerator, so the order of the table and of the
        // enumeration must agree.
        EXPECT_EQ(std::string(kHostMessageTexts[static_cast<size_t>(id)]).substr(0, prefix.size()), prefix);
    }
    // move_to counts from 0 and fake::row from 1, so the cursor is on row 5. A report first goes
    // to a new row, which puts the first message on row 6.
    fake::machine().screen.move_to(4, 0);
    report<HostMsg::NOJOBS>();
    report<HostMsg::NOJOB>("7");
    EXPECT_EQ(fake::row(6), "KOV-I-NOJOBS, No stopped programs");
    EXPECT_EQ(fake::attribute(6, 1), 13);
    EXPECT_EQ(fake::row(7), "KOV-W-NOJOB, No stopped program [7]");
    EXPECT_EQ(fake::attribute(7, 1), 12);
}

TEST_F(Messages, ErrorThenInformationEachOnItsOwnRowInItsColour) {
    fake::machine().screen.move_to(4, 0);
    report<Msg::CNF>();
    report<Msg::VERON>();
    EXPECT_EQ(fake::row(6), "KOV-E-CNF, No Command on line");
    EXPECT_EQ(fake::row(7), "KOV-I-VERON, Verify turned on");
    EXPECT_EQ(fake::attribute(6, 1), 12);
    EXPECT_EQ(fake::attribute(7, 1), 13);
    platform::CursorPos cursor = platform::console_cursor();
    EXPECT_EQ(cursor.row, 7);
    // The cursor stays just behind the text: a message begins with a new line but does not end
    // with one.
    EXPECT_EQ(cursor.column, std::strlen("KOV-I-VERON, Verify turned on") + 1);
}

TEST_F(Messages, PaletteAndMonochromeRoles) {
    EXPECT_EQ(colour_on, 1);
    EXPECT_EQ(colours.error, 12);
    EXPECT_EQ(colours.banner, 14);
    EXPECT_EQ(colours.input, 2);
    EXPECT_EQ(colours.prompt, 15);
    EXPECT_EQ(colours.information, 13);
    // The monochrome flag wins over the request for colour: colour_on becomes 0 and all five roles
    // get 7.
    monochrome = 1;
    SET_COLOURS(1);
    EXPECT_EQ(colour_on, 0);
    for (uint8_t role : {colours.error, colours.banner, colours.input, colours.prompt, colours.information})
        EXPECT_EQ(role, 7);
    // The flag is a global, so it is put back for tests that do not set it themselves.
    monochrome = 0;
}

TEST_F(Messages, PutColoredWithEmptyTextOnlySetsTheColour) {
    // Callers use this to choose the colour of what is written next; the cursor must not move.
    PUT_COLORED(14, "");
    EXPECT_EQ(current_colour, 14);
    EXPECT_EQ(platform::console_cursor().column, 1);
    PUT_COLORED(13, "100%d");
    EXPECT_EQ(fake::row(1), "100%d");  // written as data, not as a format
    EXPECT_EQ(fake::attribute(1, 1), 13);
}

TEST_F(Messages, BannerAloneOnRowOneAfterAClear) {
    // Something to be wiped: the check of row 1 would fail if the banner did not clear the screen
    // first.
    con_write("old text");
    BANNER("Starting");
    EXPECT_EQ(fake::row(1), "KOV-I-Start, KOV (V3.5.1QX/BC) Starting Wednesday July 3, 1991  14:05");
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(fake::row(r), "") << r;
    EXPECT_EQ(fake::attribute(1, 1), 14);
    EXPECT_EQ(fake::attribute(25, 80), 2);  // the clear is in the input colour
    // The closing line feed moves down without returning to column 1.
    platform::CursorPos cursor = platform::console_cursor();
    EXPECT_EQ(cursor.row, 2);
    EXPECT_EQ(cursor.column, std::strlen("KOV-I-Start, KOV (V3.5.1QX/BC) Starting Wednesday July 3, 1991  14:05") + 1);
}

TEST_F(Messages, ExitShowsTheClosingBannerAndLeavesLightGrey) {
    // Month 11 counted from 0 and year 99 counted from 1900 give December 1999 in the closing
    // banner.
    fake::machine().calendar = platform::CalendarTime{0, 9, 23, 31, 11, 99, 5, 364, 0};
    // The fake machine throws ProgramExit where a real one would end the process, so reaching FAIL
    // means that EXIT_CMD came back to its caller.
    try {
        EXIT_CMD("ignored words");
        FAIL() << "EXIT returned";
    } catch (const fake::ProgramExit& exit) {
        EXPECT_EQ(exit.status, 0);
    }
    EXPECT_EQ(fake::row(2), "KOV-I-Alldone, KOV (V3.5.1QX/BC) Terminated Friday December 31, 1999  23:09");
    EXPECT_EQ(fake::attribute(2, 1), 14);
    // The colour left behind is light grey rather than the banner's 14, so what is written after
    // the shell has ended does not inherit it.
    EXPECT_EQ(current_colour, 7);
}

TEST_F(Messages, OutOfMemoryReportsBothLinesAndEndsWith255) {
    // Replaces the fixture's machine with one of 256 bytes of heap. Four blocks of 64 would use
    // all of it, so the endless loop below ends by the fifth call at the latest.
    fake::reset(256);
    SET_COLOURS(1);
    // Stays at -1 unless the exit is thrown, so a run that never aborts cannot pass as 255.
    int status = -1;
    try {
        while (true) checked_alloc(64, "STR_SAVE/SAVCMD");
    } catch (const fake::ProgramExit& exit) {
        status = exit.status;
    }
    EXPECT_EQ(status, 255);
    EXPECT_EQ(fake::row(2), "KOV-F-NOMEM, Insufficiant dynamic memory in routine STR_SAVE/SAVCMD");
    EXPECT_EQ(fake::row(3), "KOV-F-RABT, Program aborted");
    EXPECT_EQ(fake::attribute(2, 1), 12);
    EXPECT_EQ(fake::attribute(3, 1), 12);
}

// With the heap already full, each routine's first copy fails and the report names the
// routine; the texts are longer than any hole a full heap can leave.
TEST_F(Messages, ExhaustedHeapNamesTheRoutineThatNeededIt) {
    const std::string long_text(100, 'Q');
    // The work is wrapped in functions because it must run later, after the heap has been filled.
    // The reported name is a fixed text that can differ from the function called:
    // TRANSLATE_LOGICALS reports TRANSLATE_SYMBOLS. NAME_STORE is tried with and without an
    // abbreviation mark.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"DEFINE_NAME", [&] { DEFINE_NAME("Symbol", symbol_table, (long_text + " value").c_str()); }},
        {"SHOW_NAMES", [&] { SHOW_NAMES(symbol_table, "Symbol", long_text.c_str()); }},
        {"NAME_STORE", [&] { NAME_STORE(symbol_table, ("A*" + long_text).c_str(), "value"); }},
        {"NAME_STORE", [&] { NAME_STORE(symbol_table, long_text.c_str(), "value"); }},
        {"SET_CMD", [&] { SET_CMD(("X=" + long_text).c_str()); }},
        {"TRANSLATE_SYMBOLS", [&] { TRANSLATE_LOGICALS(logical_table, long_text.c_str(), ":"); }},
        {"STR_SAVE/SAVCMD", [&] { STR_SAVE(long_text.c_str()); }},
        {"INIT_CMDFILE_DIR", [&] {
             // Set here rather than before the loop, because a new machine is made for each case
             // just before the work starts.
             fake::machine().environment = {"KOVDIR=C:\\" + long_text};
             INIT_CMDFILE_DIR();
         }},
        {"init_home_dir", [&] { init_home_dir(); }},
    };
    for (const auto& [routine, work] : cases) {
        // The machine, the tables and the colours are made ready before the heap is filled, so
        // that the first allocation to fail is the one in the routine under test.
        fake::reset(4096);
        reset_name_tables();
        SET_COLOURS(1);
        // Takes small blocks until none is left and keeps them all, so any space that remains is
        // too small for the 100-character texts.
        while (heap_alloc(8)) {
        }
        int status = -1;
        try {
            work();
        } catch (const fake::ProgramExit& exit) {
            status = exit.status;
        }
        // Fails with -1 if the routine returned normally, which would mean that it got by without
        // the memory.
        EXPECT_EQ(status, 255) << routine;
        EXPECT_EQ(fake::row(2), std::string("KOV-F-NOMEM, Insufficiant dynamic memory in routine ") + routine);
        EXPECT_EQ(fake::row(3), "KOV-F-RABT, Program aborted") << routine;
    }
}

TEST_F(Messages, InvalidSyntaxGoesOn) {
    // Although INVS has severity F, this report does not end the program; it returns 0, which
    // DEFINE_NAME also gives for bad syntax.
    EXPECT_EQ(INVALID_SYNTAX(), 0);
    EXPECT_EQ(fake::row(2), "KOV-F-INVS, Invalid Command Syntax");
}

TEST_F(Messages, GotoPosIgnoresZeroAndClearScreenZeroIsGrey) {
    // Sets a position that the next two calls must leave alone: a zero in either the row or the
    // column makes the whole call do nothing, not just that half.
    GOTO_POS(5, 7);
    GOTO_POS(0, 3);
    GOTO_POS(3, 0);
    EXPECT_EQ(platform::console_cursor().row, 5);
    EXPECT_EQ(platform::console_cursor().column, 7);
    // Colour 0 is replaced by 7, both as the current colour and as the colour of the cleared
    // cells.
    CLEAR_SCREEN(0);
    EXPECT_EQ(current_colour, 7);
    EXPECT_EQ(fake::attribute(10, 10), 7);
    EXPECT_EQ(platform::console_cursor().row, 1);
}

TEST(Format, TheShellsFormats) {
    struct Case {
        std::string expected;
        std::string got;
    };
    char buffer[64];
    // Returns a copy because the calls share one buffer, and the next one overwrites the text.
    auto f = [&](auto... arguments) {
        format_text(buffer, sizeof buffer, arguments...);
        return std::string(buffer);
    };
    const Case cases[] = {
        {"07:05", f("%02d:%02d", 7, 5)},
        {" 9:05:03.27", f("%2d:%02d:%02d.%02d", 9, 5, 3, 27)},
        {"23", f("%2d", 23)},
        {"-12", f("%d", -12)},
        {"4294967295 (4194303K)", f("%lu (%luK)", 4294967295UL, 4294967295UL >> 10)},
        {"100% done", f("100%% done")},
        {"[x] [<null>]", f("[%c] [%s]", 'x', "<null>")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
    // The size includes the terminator, so 6 leaves room for five characters and the rest is cut
    // off.
    format_text(buffer, 6, "%s", "longer than six");
    EXPECT_STREQ(buffer, "longe");
}

TEST(Calendar, NamesForEveryNumberAndOutOfRange) {
    const char* days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
    const char* shorts[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const char* months[] = {"January", "February", "March",     "April",   "May",      "June",
                            "July",    "August",   "September", "October", "November", "December"};
    // Days are numbered from 0, with Sunday first, while months are numbered from 1, hence the i -
    // 1 further down.
    for (int i = 0; i < 7; ++i) {
        EXPECT_STREQ(DAY_NAME(i), days[i]);
        EXPECT_STREQ(SHORT_DAY_NAME(i), shorts[i]);
    }
    for (int i = 1; i <= 12; ++i) EXPECT_STREQ(MONTH_NAME(i), months[i - 1]);
    // 7 is the first number past Saturday and -1 the last before Sunday. A number out of range
    // gives a filler of stars instead of reading outside the table.
    for (int bad : {-1, 7, 100}) {
        EXPECT_STREQ(DAY_NAME(bad), "*********");
        EXPECT_STREQ(SHORT_DAY_NAME(bad), "*********");
    }
    for (int bad : {0, 13, -5}) EXPECT_STREQ(MONTH_NAME(bad), "********");
}

TEST(Calendar, OneRecordRefilledByEveryCall) {
    fake::reset();
    // The calendar reads 23:59:59 on January 1 and the clock 00:00:01, as if midnight had passed
    // between the two reads. The record keeps both as they were read, so clock_hour is 0 although
    // the calendar hour was 23.
    fake::machine().calendar = platform::CalendarTime{59, 59, 23, 1, 0, 91, 2, 0, 1};
    fake::machine().clock = platform::ClockTime{0, 0, 1, 5};
    CalendarRecord& first = CALENDAR_NOW();
    EXPECT_EQ(first.month, 1);
    EXPECT_EQ(first.year, 1991);
    EXPECT_STREQ(first.month_name, "January");
    EXPECT_STREQ(first.day_name, "Tuesday");
    EXPECT_EQ(first.daylight_saving, 1);
    EXPECT_EQ(first.clock_hour, 0);  // the two reads may straddle a minute
    EXPECT_EQ(first.clock_hundredths, 5);
    fake::machine().calendar = platform::CalendarTime{0, 0, 0, 25, 11, 126, 5, 358, 0};
    CalendarRecord& second = CALENDAR_NOW();
    // Both references name the same record, so the second call changes what the first one shows. A
    // caller that needs the earlier values has to copy them before calling again.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first.month, 12);
    EXPECT_STREQ(first.month_name, "December");
    EXPECT_EQ(first.year, 2026);
}

TEST(Display, EquipmentBitsAndDesqview) {
    struct Case {
        uint16_t equipment;
        bool desqview;
        uint16_t segment;
        uint8_t mono;
    };
    // The display counts as monochrome only when both bits of 0x0030 are set; either one alone
    // gives the colour segment 0xB800. With DESQview present the segment is 0x5000 in both cases,
    // but the monochrome flag still follows the equipment bits.
    const Case cases[] = {
        {0x0030, false, 0xB000, 1}, {0x0020, false, 0xB800, 0}, {0x0010, false, 0xB800, 0},
        {0x0000, false, 0xB800, 0}, {0x0030, true, 0x5000, 1},  {0x0020, true, 0x5000, 0},
    };
    for (const Case& c : cases) {
        fake::reset();
        fake::machine().equipment = c.equipment;
        fake::machine().desqview = c.desqview;
        DETECT_DISPLAY();
        EXPECT_EQ(screen_segment, c.segment) << std::hex << c.equipment << " dv " << c.desqview;
        EXPECT_EQ(monochrome, c.mono) << std::hex << c.equipment;
        EXPECT_EQ(dv_present, c.desqview ? 1 : 0);
        EXPECT_EQ(screen_offset, 0);
    }
    fake::reset();
    fake::machine().desqview = true;
    EXPECT_EQ(DV_DETECT(), 0x0209);
    DV_API(0x1000);
    // DV_API puts its own call between two others, and the order is part of the check. DV_DETECT
    // adds nothing to this list.
    EXPECT_EQ(fake::machine().desqview_calls, (std::vector<uint16_t>{0x101A, 0x1000, 0x1025}));
    // These globals are not part of the fake machine, so they are set back by hand to a colour
    // screen without DESQview for the tests that follow.
    monochrome = 0;
    dv_present = 0;
    screen_segment = 0xB800;
}

}  // namespace
