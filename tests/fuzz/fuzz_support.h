// What every fuzz target shares: a fresh shell on the fake machine for each input, the reading of
// an input into lines, and checks that stop the run with the offending texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fake/fake_platform.h"

namespace fuzz {

struct Input {
    size_t heap_size;  // the shell's heap for this input
    std::string bytes;
};

// An input that starts with byte FFh takes its next byte as a small heap (1 KB and 64 bytes
// for each unit), so exhausted memory is reached too; any other input gets 640 KB.
Input read_input(const uint8_t* data, size_t size);

// A fresh shell for one input: the fake machine, a heap of heap_size bytes and every module
// state, as at start-up.  What the input left behind goes when it ends, so that each input
// frees what it allocated and libFuzzer's leak check has no reason to run it twice.
class Shell {
public:
    explicit Shell(size_t heap_size);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;
};

// Runs body; the shell's own ends of the program (EXIT, NOMEM_ABORT) and running out of
// scripted keys are legal ends of an input.
template <class Body>
void run_guarded(Body&& body) {
    try {
        body();
    } catch (const fake::ProgramExit&) {
    } catch (const fake::OutOfKeys&) {
    }
}

std::vector<std::string> split_lines(const std::string& text);

// The text as line acquisition could deliver it: no zero byte, no "!" or ";", white space
// folded, at most limit characters.
std::string as_command(const std::string& text, size_t limit);

// CLEAN_LINE's rule, written independently of it.
std::string clean_reference(const std::string& text);

std::string upper(std::string text);

// Prints what failed and the texts involved, then aborts so libFuzzer keeps the input.
[[noreturn]] void fail(const char* what, const std::string& input, const std::string& got,
                       const std::string* expected = nullptr);

}  // namespace fuzz

#define FUZZ_CHECK(condition, input, got) \
    do {                                  \
        if (!(condition)) ::fuzz::fail(#condition, (input), (got)); \
    } while (0)

#define FUZZ_CHECK_EQ(got, expected, input) \
    do {                                    \
        if ((got) != (expected)) ::fuzz::fail(#got " == " #expected, (input), (got), &(expected)); \
    } while (0)
