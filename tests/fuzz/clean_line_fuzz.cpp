// CLEAN_LINE and the splitting at ";": the input is cleaned as one line, then read through
// READ_CMD as a command file, or typed at the keyboard when it starts with "K".  Every
// command delivered must fit the command buffer and hold no mark line acquisition removes.
#include <cstdlib>
#include <cstring>

#include "base/heap.h"
#include "input/acquisition.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void check_command(const char* command, const std::string& input) {
    std::string delivered = command;
    FUZZ_CHECK(!delivered.empty() && delivered.size() <= 82, input, delivered);
    FUZZ_CHECK(delivered.find_first_of("!;\t\n\v\f\r") == std::string::npos, input, delivered);
    FUZZ_CHECK(delivered.find("  ") == std::string::npos, input, delivered);
}

void read_commands(const std::string& input) {
    // Exact sizes, so that a write past either buffer is seen.
    char* raw_line = static_cast<char*>(std::malloc(83));
    char* command = static_cast<char*>(std::malloc(83));
    fuzz::run_guarded([&] {
        for (size_t turn = 0; turn < input.size() + 4; ++turn) {
            int16_t result = READ_CMD(raw_line, 83, command);
            FUZZ_CHECK(result == RC_COMMAND || result == RC_END_OF_FILE || result == RC_NO_COMMAND, input,
                       std::to_string(result));
            if (result == RC_COMMAND) check_command(command, input);
            if (result == RC_END_OF_FILE) return;
        }
        // Every call takes a line or a piece of one; a file can only run out.
        if (cmdfile_active) fuzz::fail("the command file never ended", input, "");
    });
    std::free(raw_line);
    std::free(command);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in = fuzz::read_input(data, size);
    const std::string& input = in.bytes;
    fuzz::Shell shell(in.heap_size);

    // A line as the line buffers hold it: up to its first zero byte, at most 82 characters.
    std::string line = input.substr(0, std::min<size_t>(input.find('\0'), 82));
    fuzz::run_guarded([&] {
        char* copy = static_cast<char*>(std::malloc(line.size() + 1));
        std::memcpy(copy, line.c_str(), line.size() + 1);
        char* cleaned = CLEAN_LINE(copy);
        std::string got = cleaned, expected = fuzz::clean_reference(line);
        FUZZ_CHECK_EQ(got, expected, line);
        heap_free(cleaned);
        std::free(copy);
    });

    if (!input.empty() && input[0] == 'K') {
        std::string keys = input.substr(1);
        for (char& c : keys)
            if (c == '\n') c = '\r';
        fake::type(keys);
        fake::machine().input_redirected = true;
    } else {
        fake::add_file("C:\\FUZZ.CMD", input);
        cmdfile_stream = platform::stream_open("C:\\FUZZ.CMD");
        cmdfile_name = heap_text("C:\\FUZZ.CMD");
        cmdfile_active = 1;
    }
    read_commands(input);
    return 0;
}
