// DOS paths on the host: drive C: is the root, either slash separates, and every name stays
// in the case it was given, for the host tells upper from lower case; a command word names
// its program in the case it was typed in.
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

TEST_F(HostPaths, EachNameStaysInTheCaseGiven) {
    file("Docs/READ.ME", "another file");
    const PathCase cases[] = {
        {"Docs\\Read.Me", "Docs/Read.Me"},
        {"Docs\\READ.ME", "Docs/READ.ME"},    // two files that only case tells apart
        {"DOCS\\read.me", "DOCS/read.me"},    // no such spelling: never another one
        {"Docs/Old", "Docs/Old"},
        {"Docs\\\\Old\\", "Docs/Old"},            // empty names vanish
        {"Caf\x82", "Caf\xC3\xA9"},
        {"Docs\\..\\Docs", "Docs/../Docs"},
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
        {"Docs\\Read.Me", "Docs/Read.Me"},  // relative stays relative
        {"", "."},
        {"C:Docs", "Docs"},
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
    ASSERT_TRUE(host::host_path((dos().substr(2) + "\\Docs").c_str(), absolute, error));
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

TEST_F(HostPaths, CommandWordsNameTheirProgramInTheCaseTyped) {
    file("bin/TOOL", "#!/bin/sh\n", 0755);  // beside bin/Tool, as HEAD stands beside head
    const WordCase cases[] = {
        {"Tool", "Tool"},       // the shell finds it along PATH
        {"TOOL", "TOOL"},       // another program, never Tool
        {"tool", "tool"},       // no such program: to the shell as typed
        {"set", "set"},         // a shell built-in
        {"echo\x82", "echo\xC3\xA9"},
        {"@bin\\Tool", "@/bin/Tool"},  // a DOS path maps to the host file
        {"@bin\\TOOL", "@/bin/TOOL"},
        {"@BIN\\tool", "@/BIN/tool"},
        {"D:\\Tool", "D:\\Tool"},      // no such drive: the word as typed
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
    EXPECT_EQ(host::resolve_command_word(".\\Tool"), "./Tool");
    EXPECT_EQ(host::resolve_command_word("C:Tool"), "./Tool");
    EXPECT_EQ(host::resolve_command_word("./TOOL"), "./TOOL");
    ASSERT_EQ(chdir(root.c_str()), 0);
    EXPECT_EQ(host::resolve_command_word("bin\\Tool"), "bin/Tool");
}

}  // namespace
