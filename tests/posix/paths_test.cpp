// DOS paths on the host: drive C: is the root, either slash separates, names match without
// regard to case; a command word is found as DOS finds a program.
#include <unistd.h>

#include <cstdlib>

#include "platform/posix/host.h"
#include "tests/posix/scratch_tree.h"

namespace {

class HostPaths : public ScratchTree {
protected:
    void SetUp() override {
        ScratchTree::SetUp();
        directory("Docs");
        directory("Docs/Old");
        file("Docs/Read.Me", "x");
        file("Caf\xC3\xA9", "x");  // UTF-8 on disk, 82h in code page 437
        directory("bin");
        file("bin/Tool", "#!/bin/sh\n", 0755);
        file("bin/notes", "plain", 0644);
        directory("bin/Folder");
        saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", (root + "/bin:/nonexistent").c_str(), 1);
        getcwd(saved_cwd, sizeof saved_cwd);
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        chdir(saved_cwd);
        ScratchTree::TearDown();
    }
    std::string saved_path;
    char saved_cwd[4096] = {};
};

struct PathCase {
    std::string dos;   // relative to the scratch tree's DOS name, or whole when it has a drive
    std::string host;  // relative to the scratch tree
};

TEST_F(HostPaths, MapsEachNameToItsSpellingOnDisk) {
    const PathCase cases[] = {
        {"DOCS\\READ.ME", "Docs/Read.Me"},
        {"docs/old", "Docs/Old"},
        {"DOCS\\\\OLD\\", "Docs/Old"},            // empty names vanish
        {"DOCS\\NEW\\READ.ME", "Docs/NEW/READ.ME"},  // after a missing name, the rest as given
        {"CAF\x82", "Caf\xC3\xA9"},
        {"DOCS\\..\\DOCS", "Docs/../Docs"},
    };
    for (const PathCase& c : cases) {
        std::string result;
        int error = -1;
        ASSERT_TRUE(host::host_path((dos() + "\\" + c.dos).c_str(), result, error)) << c.dos;
        EXPECT_EQ(result, root + "/" + c.host) << c.dos;
    }
}

TEST_F(HostPaths, DriveFormsAndRelativePaths) {
    ASSERT_EQ(chdir(root.c_str()), 0);
    const PathCase cases[] = {
        {"DOCS\\READ.ME", "Docs/Read.Me"},  // relative stays relative
        {"", "."},
        {"C:DOCS", "Docs"},
        {"c:\\", "/"},
        {"\\", "/"},
    };
    for (const PathCase& c : cases) {
        std::string result;
        int error = -1;
        ASSERT_TRUE(host::host_path(c.dos.c_str(), result, error)) << c.dos;
        EXPECT_EQ(result, c.host) << c.dos;
    }
    std::string absolute;
    int error = -1;
    ASSERT_TRUE(host::host_path((dos().substr(2) + "\\DOCS").c_str(), absolute, error));
    EXPECT_EQ(absolute, root + "/Docs");
}

TEST_F(HostPaths, OtherDrivesAreNotFound) {
    for (const char* path : {"D:\\", "a:FILE", "Z:\\X\\Y"}) {
        std::string result = "unchanged";
        int error = 0;
        EXPECT_FALSE(host::host_path(path, result, error)) << path;
        EXPECT_EQ(error, 3) << path;
    }
}

TEST_F(HostPaths, DosFormOfAHostPath) {
    const PathCase cases[] = {
        {"C:\\", "/"},
        {"C:\\usr\\bin", "/usr/bin"},
        {"C:\\tmp\\Caf\x82", "/tmp/Caf\xC3\xA9"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(host::dos_path(c.host), c.dos) << c.host;
}

struct WordCase {
    std::string word;
    std::string expected;  // "@" stands for the scratch tree's host path
};

TEST_F(HostPaths, CommandWordsResolveAsDosFindsPrograms) {
    const WordCase cases[] = {
        {"TOOL", "Tool"},       // found along PATH without regard to case
        {"tool", "Tool"},
        {"NOTES", "notes"},     // not executable: found nowhere, lower-cased
        {"FOLDER", "folder"},   // a directory is no program
        {"SET", "set"},         // a shell built-in
        {"ECHO\x82", "echo\xC3\xA9"},
        {"@BIN\\TOOL", "@/bin/Tool"},  // a DOS path maps to the host file
        {"D:\\TOOL", "d:\\tool"},      // no such drive: the word as a name
    };
    for (const WordCase& c : cases) {
        std::string word = c.word, expected = c.expected;
        if (word[0] == '@') word = dos() + "\\" + word.substr(1);
        if (expected[0] == '@') expected = root + expected.substr(1);
        EXPECT_EQ(host::resolve_command_word(word), expected) << c.word;
    }
}

TEST_F(HostPaths, ARelativeProgramPathStaysInTheCurrentDirectory) {
    ASSERT_EQ(chdir((root + "/bin").c_str()), 0);
    EXPECT_EQ(host::resolve_command_word(".\\TOOL"), "./Tool");
    EXPECT_EQ(host::resolve_command_word("C:TOOL"), "./Tool");
    ASSERT_EQ(chdir(root.c_str()), 0);
    EXPECT_EQ(host::resolve_command_word("BIN\\TOOL"), "bin/Tool");
}

}  // namespace
