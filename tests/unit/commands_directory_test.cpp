#include <gtest/gtest.h>

#include <string>

#include "commands/directory.h"
#include "core/messages.h"
#include "names/name_table.h"
#include "tests/fake/fake_platform.h"

namespace {

class Directories : public ::testing::Test {
protected:
    void SetUp() override {
        fake::reset();
        SET_COLOURS(1);
        reset_name_tables();
        for (const char* place : {"A:\\", "A:\\DOS", "W:\\", "C:\\DOS", "C:\\UTIL", "C:\\X", "C:\\WORK",
                                  "C:\\PROJECTS", "C:\\PROJECTS\\WORK"})
            fake::add_directory(place);
    }
    static std::string where() {
        char directory[81];
        return platform::current_directory(directory, sizeof directory) ? directory : "?";
    }
    static std::string on_drive(char letter) {
        const std::string& directory = fake::machine().current_dir[letter - 'A'];
        return directory.empty() ? std::string(1, letter) + ":\\" : directory;
    }
};

struct PlaceCase {
    const char* typed;
    std::string current;  // drive and directory afterwards, starting from C:\DOS
    std::string said = "";  // the one message it gives; a failed change is never silent
};

// What one command left on a screen cleared before it: its messages, one a row, joined by
// "|", or nothing at all.
std::string said_after_clear() {
    std::string said = fake::row(2);
    for (int r = 3; r <= 25 && !fake::row(r).empty(); ++r) said += "|" + fake::row(r);
    return said;
}

TEST_F(Directories, SdPlaces) {
    NAME_STORE(logical_table, "WORK", "c:\\projects\\work");
    const PlaceCase cases[] = {
        {"A:", "A:\\"},
        {"A:\\DOS", "A:\\DOS"},
        {"a:\\dos", "A:\\DOS"},
        {"A:\\DOS EXTRA", "A:\\DOS"},
        {"\\UTIL", "C:\\UTIL"},
        {"..", "C:\\"},
        {"work", "C:\\PROJECTS\\WORK"},
        {"WOR", "C:\\DOS", "KOV-E-NOCD, Cannot change directory to WOR"},  // WORK has no abbreviation mark
        {"WORK:", "W:\\"},  // the colon keeps the word from being translated
        {"Q:\\X", "C:\\X", "KOV-E-NODRIVE, Cannot change to drive Q:"},  // no drive Q: \X on the current drive
        {"Q:\\NONE", "C:\\DOS", "KOV-E-NODRIVE, Cannot change to drive Q:|KOV-E-NOCD, Cannot change directory to \\NONE"},
        {"w:\\none", "W:\\", "KOV-E-NOCD, Cannot change directory to \\NONE"},  // the drive stays
        {":\\X", "C:\\DOS", "KOV-E-NODRIVE, Cannot change to drive \\X:"},  // no drive letter at all
        {"", "C:\\DOS"},
        {" ", "C:\\DOS"},
    };
    for (const PlaceCase& c : cases) {
        platform::select_drive(2);
        ASSERT_TRUE(platform::change_directory("C:\\DOS"));
        platform::console_clear_screen();
        EXPECT_EQ(SD_CMD(c.typed), 1) << c.typed;
        EXPECT_EQ(where(), c.current) << c.typed;
        EXPECT_EQ(said_after_clear(), c.said) << c.typed;
        if (!c.said.empty()) {
            EXPECT_EQ(fake::attribute(2, 1), 12) << c.typed;
        }
    }
}

TEST_F(Directories, SdThroughAnAbbreviatedLogicalName) {
    NAME_STORE(logical_table, "W*ORK", "a:\\dos");
    // From W up to WORK the typed word matches the marked name. WORKS is longer than the name and
    // is tried as a directory, which does not exist; with a colon, only the drive letter W counts.
    const PlaceCase cases[] = {
        {"w", "A:\\DOS"}, {"WO", "A:\\DOS"}, {"WORK", "A:\\DOS"}, {"WORKS", "C:\\DOS"}, {"WORK:", "W:\\"},
    };
    for (const PlaceCase& c : cases) {
        platform::select_drive(2);
        ASSERT_TRUE(platform::change_directory("C:\\DOS"));
        SD_CMD(c.typed);
        EXPECT_EQ(where(), c.current) << c.typed;
    }
}

TEST_F(Directories, SdChangesTheDirectoryOfTheNewDrive) {
    ASSERT_TRUE(platform::change_directory("C:\\DOS"));
    SD_CMD("A:\\DOS");
    // Drive 0 is A. The directory of C stays as it was, ready for when that drive is selected
    // again.
    EXPECT_EQ(fake::machine().drive, 0);
    EXPECT_EQ(on_drive('A'), "A:\\DOS");
    EXPECT_EQ(on_drive('C'), "C:\\DOS");
    // The drive changes even where the directory does not exist.
    SD_CMD("C:\\NONE");
    // Drive C became current, but its own directory did not change, so the place is the one C had
    // before.
    EXPECT_EQ(where(), "C:\\DOS");
}

TEST_F(Directories, CdPassesTheTextToDos) {
    NAME_STORE(logical_table, "WORK", "C:\\PROJECTS\\WORK");
    const PlaceCase cases[] = {
        {"\\DOS", "C:\\DOS"},
        {"work", "C:\\WORK"},  // a logical name is not translated
        {"", "C:\\"},  // nothing asked, nothing said
        {"\\NONE", "C:\\", "KOV-E-NOCD, Cannot change directory to \\NONE"},
        {"C:\\UTIL", "C:\\UTIL"},
        {"projects\\work", "C:\\PROJECTS\\WORK"},
    };
    for (const PlaceCase& c : cases) {
        ASSERT_TRUE(platform::change_directory("C:\\"));
        platform::console_clear_screen();
        EXPECT_EQ(CD_CMD(c.typed), 1) << c.typed;
        EXPECT_EQ(where(), c.current) << c.typed;
        EXPECT_EQ(said_after_clear(), c.said) << c.typed;
    }
}

TEST_F(Directories, CdWithADriveLeavesTheCurrentDriveAlone) {
    ASSERT_TRUE(platform::change_directory("C:\\UTIL"));
    CD_CMD("A:\\DOS");
    // The drive is still 2, that is C; only the directory remembered for A has changed.
    EXPECT_EQ(fake::machine().drive, 2);
    EXPECT_EQ(where(), "C:\\UTIL");
    EXPECT_EQ(on_drive('A'), "A:\\DOS");
}

TEST_F(Directories, SetDefaultAndSelectDrive) {
    SET_DEFAULT("a:");
    EXPECT_EQ(fake::machine().drive, 0);
    SELECT_DRIVE("w");
    EXPECT_EQ(fake::machine().drive, 22);
    SELECT_DRIVE("Q");  // no such drive
    EXPECT_EQ(fake::machine().drive, 22);
    // A backslash is no drive letter, so the selection stays at W, as it did for the missing drive
    // Q.
    SELECT_DRIVE("\\");
    EXPECT_EQ(fake::machine().drive, 22);
    // SET_DEFAULT also takes a directory behind the drive: coming from W, it must select C and
    // then change to DOS there.
    EXPECT_EQ(SET_DEFAULT("C:\\DOS"), 1);
    EXPECT_EQ(where(), "C:\\DOS");
}

// A drive that DOS makes current although nothing is behind it gives way to the drive that
// was current; the directory that follows is then tried on that one.
TEST_F(Directories, SdToADriveDosCannotReadKeepsTheDrive) {
    fake::machine().empty_drives = {1, 16};  // B and Q
    struct Case {
        const char* place;
        std::string current;
    };
    // For q:\x the selection of Q is undone, and \X is then found on C. A: is the counter-example:
    // an ordinary drive stays selected.
    const Case cases[] = {
        {"B:", "C:\\DOS"},
        {"q:\\x", "C:\\X"},
        {"A:", "A:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        platform::select_drive(2);
        platform::change_directory("C:\\DOS");
        SD_CMD(c.place);
        EXPECT_EQ(where(), c.current);
    }
}

}  // namespace
