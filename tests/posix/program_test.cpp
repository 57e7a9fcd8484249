// The argument vector a program starts with: the command processor's "/c" line becomes one
// shell command with its first word resolved; anything else is split at blanks.
#include <cstdlib>

#include "platform/posix/host.h"
#include "tests/posix/scratch_tree.h"

namespace {

class ProgramArguments : public ScratchTree {
protected:
    void SetUp() override {
        ScratchTree::SetUp();
        file("Tool", "#!/bin/sh\n", 0755);
        saved_path = std::getenv("PATH") ? std::getenv("PATH") : "";
        setenv("PATH", root.c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", saved_path.c_str(), 1);
        ScratchTree::TearDown();
    }
    std::string saved_path;
};

struct ArgumentCase {
    std::string tail;
    std::vector<std::string> arguments;  // after the program itself
};

TEST_F(ProgramArguments, CommandProcessorLinesAndOthers) {
    const ArgumentCase cases[] = {
        {"", {}},
        {"/c Tool a  \"b c\"", {"-c", "Tool a  \"b c\""}},   // the rest goes to the shell as typed
        {"/C echo hi", {"-c", "echo hi"}},
        {"/c ECHO hi", {"-c", "ECHO hi"}},                      // the word too: in its own case
        {"/c   set", {"-c", "set"}},
        {"/c Tool caf\x82", {"-c", "Tool caf\xC3\xA9"}},
        {"/c", {"-c", ""}},
        {"/cTOOL", {"/cTOOL"}},                                // not the command processor's form
        {"  one  two ", {"one", "two"}},
        {"caf\x82", {"caf\xC3\xA9"}},
    };
    for (const ArgumentCase& c : cases) {
        std::vector<std::string> expected = {"/bin/sh"};
        expected.insert(expected.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(host::program_arguments("/bin/sh", c.tail.c_str()), expected) << c.tail;
    }
}

}  // namespace
