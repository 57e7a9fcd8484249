/*
 * Tests how a command file is found, opened and given up, on a fake machine with its own files,
 * environment and screen. Start-up turns KOVDIR and the program's path into two directories;
 * FIND_CMDFILE tries the current directory and then those two, and GETFL_CMD adds name
 * translation, error messages and the globals cmdfile_active, cmdfile_stream and cmdfile_name.
 * Those globals outlive a test, so the fixture clears them before and after. The directories must
 * be worked out before a search, because the search relies on them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/cmdfile.h"
#include "core/display.h"
#include "core/messages.h"
#include "input/acquisition.h"
#include "names/name_table.h"
#include "tests/fake/fake_platform.h"

namespace {

class CommandFiles : public ::testing::Test {
protected:
    // The three directories are the three places of the search order: WORK is current, CMDS comes
    // from KOVDIR, and KOV is where the fake program lives. A test that wants another KOVDIR calls
    // start_with_kovdir again.
    void SetUp() override {
        fake::reset();
        monochrome = 0;
        SET_COLOURS(1);
        reset_name_tables();
        cmdfile_active = 0;
        cmdfile_stream = nullptr;
        cmdfile_name = nullptr;
        quiet_open = 0;
        fake::add_directory("C:\\WORK");
        fake::add_directory("C:\\CMDS");
        fake::add_directory("C:\\KOV");
        platform::change_directory("C:\\WORK");
        start_with_kovdir("C:\\CMDS");
    }
    void TearDown() override {
        // Many tests end with the command file still open; it is closed here, before the pointer
        // to it is dropped.
        if (cmdfile_active && cmdfile_stream) platform::stream_close(cmdfile_stream);
        cmdfile_active = 0;
        cmdfile_stream = nullptr;
        cmdfile_name = nullptr;
    }
    // What start-up does: the command-file directory and home_dir from a fresh environment.
    void start_with_kovdir(const char* kovdir) {
        // Emptying the environment first means a second call replaces KOVDIR, and a null argument
        // really leaves none behind.
        fake::machine().environment.clear();
        if (kovdir) fake::machine().environment.push_back(std::string("KOVDIR=") + kovdir);
        cmdfile_dir = INIT_CMDFILE_DIR();
        init_home_dir();
    }
    static std::string contents(platform::Stream* stream) {
        std::string text;
        // Reads up to the end mark of -1 and leaves the stream there, so a stream gives its text
        // only once.
        for (int c; (c = platform::stream_get(stream)) != -1;) text += static_cast<char>(c);
        return text;
    }
    static std::string opne(const std::string& name, const std::string& reason) {
        return "KOV-E-OPNE, Error opening " + name + " as input: " + reason;
    }
};

struct SplitCase {
    std::string filespec, drive, directory, name, extension;
};

TEST_F(CommandFiles, SplitFilespec) {
    // With its two backslashes this directory is 142 characters long; the case below expects the
    // first 129 of them, without the closing backslash.
    std::string long_directory = "\\" + std::string(140, 'D') + "\\";
    // The parts are cut to DOS sizes: two characters for the drive, eight for the name, four for
    // the extension with its dot. ABC:X.Y therefore gives the drive AB and loses its colon. The
    // extension starts at the first dot, so A.B.C splits into A and .B.C, and both kinds of slash
    // may stand inside a directory.
    const SplitCase cases[] = {
        {"C:\\BATCH\\SETUP.CMD", "C:", "\\BATCH\\", "SETUP", ".CMD"},
        {"LONGFILENAME.CMDS", "", "", "LONGFILE", ".CMD"},
        {"A.B.C", "", "", "A", ".B.C"},
        {"README", "", "", "README", ""},
        {"A:", "A:", "", "", ""},
        {"ABC:X.Y", "AB", "", "X", ".Y"},
        {"\\BATCH\\", "", "\\BATCH\\", "", ""},
        {"C:SETUP.CMD", "C:", "", "SETUP", ".CMD"},
        {"C:\\A/B\\C.D", "C:", "\\A/B\\", "C", ".D"},
        {"C:" + long_directory + "F.CMD", "C:", long_directory.substr(0, 129), "F", ".CMD"},
        {"", "", "", "", ""},
    };
    for (const SplitCase& c : cases) {
        FileSpec parts;
        SPLIT_FILESPEC(c.filespec.c_str(), parts);
        EXPECT_EQ(parts.drive, c.drive) << c.filespec;
        EXPECT_EQ(parts.directory, c.directory) << c.filespec;
        EXPECT_EQ(parts.name, c.name) << c.filespec;
        EXPECT_EQ(parts.extension, c.extension) << c.filespec;
    }
}

struct KovdirCase {
    const char* kovdir;  // null: no KOVDIR at all
    std::string directory;
};

TEST_F(CommandFiles, CommandFileDirectoryFromKovdir) {
    // The directory comes out in upper case with exactly one closing backslash, ready to have a
    // file name put behind it. An absent and an empty KOVDIR both give the empty text.
    const KovdirCase cases[] = {
        {"C:\\CMDS", "C:\\CMDS\\"}, {"D:", "D:\\"},          {nullptr, ""},
        {"", ""},                   {"c:\\cmds", "C:\\CMDS\\"}, {"C:\\CMDS\\", "C:\\CMDS\\"},
    };
    for (const KovdirCase& c : cases) {
        start_with_kovdir(c.kovdir);
        EXPECT_EQ(cmdfile_dir, c.directory) << (c.kovdir ? c.kovdir : "(absent)");
    }
}

TEST_F(CommandFiles, HomeDirIsTheProgramsDirectory) {
    EXPECT_STREQ(home_dir, "C:\\KOV\\");
    // A program path without a directory leaves nothing to search in, so home_dir becomes empty
    // text and not a null pointer.
    fake::machine().program = "KOV.COM";
    init_home_dir();
    EXPECT_STREQ(home_dir, "");
}

struct SearchCase {
    std::vector<std::string> present;  // files holding their own path as contents
    std::string typed, opened;         // opened: empty when nothing opens
};

TEST_F(CommandFiles, SearchOrder) {
    const SearchCase cases[] = {
        {{"C:\\WORK\\S.CMD", "C:\\CMDS\\S.CMD", "C:\\KOV\\S.CMD"}, "s.cmd", "C:\\WORK\\S.CMD"},
        {{"C:\\CMDS\\S.CMD", "C:\\KOV\\S.CMD"}, "S.CMD", "C:\\CMDS\\S.CMD"},
        {{"C:\\KOV\\S.CMD"}, "S.CMD", "C:\\KOV\\S.CMD"},
        {{}, "S.CMD", ""},
        // A drive or a directory in the name: only the name itself is tried.
        {{"C:\\CMDS\\S.CMD", "C:\\KOV\\S.CMD"}, "A:S.CMD", ""},
        {{"C:\\CMDS\\S.CMD", "C:\\KOV\\S.CMD"}, "\\BATCH\\S.CMD", ""},
        {{"C:\\CMDS\\S.CMD"}, "C:\\CMDS\\S.CMD", "C:\\CMDS\\S.CMD"},
        // A long name is looked for elsewhere under its DOS name.
        {{"C:\\CMDS\\LONGFILE.CMD"}, "LONGFILENAME.CMD", "C:\\CMDS\\LONGFILE.CMD"},
        {{"C:\\KOV\\LONGFILE.CMD"}, "LONGFILENAME.CMD", "C:\\KOV\\LONGFILE.CMD"},
        {{"C:\\WORK\\LONGFILENAME.CMD"}, "LONGFILENAME.CMD", "C:\\WORK\\LONGFILENAME.CMD"},
    };
    for (const SearchCase& c : cases) {
        // Files of the case before would be found by this one, so the disk is emptied first.
        fake::machine().files.clear();
        // As a file contains its own path, reading the opened stream tells which of the candidates
        // was taken.
        for (const std::string& path : c.present) fake::add_file(path, path);
        platform::Stream* stream = FIND_CMDFILE(c.typed.c_str(), "rt");
        if (c.opened.empty()) {
            EXPECT_EQ(stream, nullptr) << c.typed;
        } else {
            ASSERT_NE(stream, nullptr) << c.typed;
            EXPECT_EQ(contents(stream), c.opened) << c.typed;
        }
        if (stream) platform::stream_close(stream);
    }
}

TEST_F(CommandFiles, WithoutKovdirTheCurrentDirectoryThenHome) {
    start_with_kovdir(nullptr);
    // The file exists only in the last place, so finding it shows that an empty command-file
    // directory does not end the search early.
    fake::add_file("C:\\KOV\\S.CMD", "home");
    platform::Stream* stream = FIND_CMDFILE("S.CMD", "rt");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(contents(stream), "home");
    platform::stream_close(stream);
}

TEST_F(CommandFiles, GetflOpensTheFirstWordAndSetsTheState) {
    fake::add_file("C:\\WORK\\SETUP.CMD", "say one\n");
    // The words after the first are ignored, and the name is kept in upper case as typed, without
    // the directory it was found in.
    EXPECT_EQ(GETFL_CMD("setup.cmd extra words"), 1);
    EXPECT_EQ(cmdfile_active, 1);
    ASSERT_NE(cmdfile_stream, nullptr);
    EXPECT_STREQ(cmdfile_name, "SETUP.CMD");
    EXPECT_EQ(contents(cmdfile_stream), "say one\n");
    // Row 2 is where a first message would appear, as the failure test shows.
    EXPECT_EQ(fake::row(2), "");  // nothing said
}

TEST_F(CommandFiles, FailureNamesTheFileInUpperCase) {
    EXPECT_EQ(GETFL_CMD("setup.cmd extra words"), -1);
    EXPECT_EQ(cmdfile_active, 0);
    EXPECT_EQ(fake::row(2), opne("SETUP.CMD", "No such file or directory"));
    EXPECT_EQ(fake::attribute(2, 1), 12);
    // The error text ends in its line feed: the cursor has gone down a row.
    EXPECT_EQ(platform::console_cursor().row, 3);
}

TEST_F(CommandFiles, FailureGivesTheReasonOfTheLastTry) {
    fake::add_directory("C:\\KOV\\DOCS");  // opening a directory is refused
    // DOCS exists only in the program's directory, the last place tried. The earlier places fail
    // because nothing is there, yet the message must carry the refusal from the final attempt.
    GETFL_CMD("DOCS");
    EXPECT_EQ(fake::row(2), opne("DOCS", "Permission denied"));
}

TEST_F(CommandFiles, LogicalNameStandsForTheFile) {
    fake::add_file("C:\\BATCH\\SETUP.CMD", "whole");
    // A logical name may stand for a whole file or, before a colon, for a directory:
    // CMDS:SETUP.CMD becomes C:\BATCH\SETUP.CMD with the backslash put in. The translated path is
    // also what cmdfile_name holds.
    NAME_STORE(logical_table, "START", "C:\\BATCH\\SETUP.CMD");
    NAME_STORE(logical_table, "CMDS", "C:\\BATCH");
    const char* typed[] = {"START", "CMDS:SETUP.CMD", "cmds:setup.cmd"};
    for (const char* text : typed) {
        ASSERT_EQ(GETFL_CMD(text), 1) << text;
        EXPECT_EQ(contents(cmdfile_stream), "whole") << text;
        EXPECT_STREQ(cmdfile_name, "C:\\BATCH\\SETUP.CMD") << text;
    }
}

TEST_F(CommandFiles, QuietOpenSaysNothing) {
    // The flag silences only the message; the result is still -1 and no file becomes active.
    quiet_open = 1;
    EXPECT_EQ(GETFL_CMD("KOVSETUP.DAT"), -1);
    quiet_open = 0;
    EXPECT_EQ(cmdfile_active, 0);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(fake::row(r), "") << r;
    EXPECT_EQ(platform::console_cursor().row, 1);
}

TEST_F(CommandFiles, ANewFileReplacesTheOneBeingRead) {
    fake::add_file("C:\\WORK\\A.CMD", "first");
    fake::add_file("C:\\WORK\\B.CMD", "second");
    ASSERT_EQ(GETFL_CMD("A.CMD"), 1);
    // The first stream is still open and unread here; GETFL_CMD takes over the globals without the
    // caller closing anything.
    ASSERT_EQ(GETFL_CMD("B.CMD"), 1);
    EXPECT_STREQ(cmdfile_name, "B.CMD");
    EXPECT_EQ(contents(cmdfile_stream), "second");
    // A failed open gives the file up as well.
    EXPECT_EQ(GETFL_CMD("MISSING"), -1);
    EXPECT_EQ(cmdfile_active, 0);
    EXPECT_EQ(cmdfile_stream, nullptr);
    EXPECT_EQ(cmdfile_name, nullptr);
}

TEST_F(CommandFiles, NoFileNameDoesNothing) {
    fake::add_file("C:\\WORK\\A.CMD", "first");
    // Both texts hold no word at all. The result is -1 as for a failed open, but there is no
    // message.
    for (const char* text : {"", " "}) {
        EXPECT_EQ(GETFL_CMD(text), -1) << '"' << text << '"';
        EXPECT_EQ(cmdfile_active, 0);
    }
    ASSERT_EQ(GETFL_CMD("A.CMD"), 1);
    // Unlike a failed open, a missing name must leave the current file alone: the same stream
    // stays active, and its text can still be read from the beginning.
    platform::Stream* reading = cmdfile_stream;
    EXPECT_EQ(GETFL_CMD(""), -1);
    EXPECT_EQ(cmdfile_active, 1);
    EXPECT_EQ(cmdfile_stream, reading);
    EXPECT_EQ(contents(cmdfile_stream), "first");
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(fake::row(r), "") << r;
}

// Heaps of growing size: each run either opens nothing or stops with its routine named; the
// search paths built from a long KOVDIR are what GETFL itself cannot get.
TEST_F(CommandFiles, ExhaustedMemoryStopsNamingGetfl) {
    // The 300 letters make the search path by far the largest request, so there are heap sizes at
    // which start-up succeeds and only GETFL_CMD runs short.
    std::string kovdir = "C:\\" + std::string(300, 'K');
    bool getfl_stopped = false;
    for (size_t size = 300; size < 2000 && !getfl_stopped; size += 4) {
        fake::reset(size);
        fake::machine().environment = {"KOVDIR=" + kovdir};
        try {
            cmdfile_dir = INIT_CMDFILE_DIR();
            init_home_dir();
        } catch (const fake::ProgramExit&) {
            // Start-up itself ran out at this size, so the stop says nothing about GETFL_CMD; try
            // a larger heap.
            continue;
        }
        try {
            GETFL_CMD("S.CMD");
        } catch (const fake::ProgramExit& exit) {
            EXPECT_EQ(exit.status, 255);
            // Another routine may be the one named at some sizes; then the flag stays false and
            // the loop goes on. The text must match the message letter for letter, its spelling
            // included.
            getfl_stopped = fake::row(2) == "KOV-F-NOMEM, Insufficiant dynamic memory in routine GETFL_CMD";
        }
    }
    // Without this check the test would also pass if no size ever led to the stop it looks for.
    EXPECT_TRUE(getfl_stopped);
}

}  // namespace
