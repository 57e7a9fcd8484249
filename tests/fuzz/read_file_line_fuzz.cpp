// READ_FILE_LINE over any file bytes, with the command files' limit and with a small one:
// every line ends within the buffer and holds no line feed, a line is taken whole or
// refused with an empty buffer (never cut), and the file always ends.
#include <cstdlib>
#include <cstring>

#include "input/acquisition.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void read_all(const std::string& input, int16_t limit) {
    platform::Stream* stream = platform::stream_open("C:\\FUZZ.CMD");
    FUZZ_CHECK(stream, input, "(not opened)");
    // Exactly limit bytes: at most limit-1 characters and the zero.
    char* buffer = static_cast<char*>(std::malloc(static_cast<size_t>(limit)));
    bool ended = false;
    for (size_t call = 0; call < input.size() + 2 && !ended; ++call) {
        std::memset(buffer, 0x5A, static_cast<size_t>(limit));
        int16_t result = READ_FILE_LINE(stream, buffer, limit);
        if (result == -1) {
            ended = true;
            break;
        }
        size_t length = strnlen(buffer, static_cast<size_t>(limit));
        std::string line(buffer, length);
        FUZZ_CHECK(length < static_cast<size_t>(limit), input, line);
        FUZZ_CHECK(line.find('\n') == std::string::npos, input, line);
        FUZZ_CHECK(result == 0 || result == RC_LINE_TOO_LONG || result == RC_LINE_REFUSED, input,
                   std::to_string(result));
        if (result != 0) FUZZ_CHECK(line.empty(), input, line);
    }
    if (!ended) fuzz::fail("READ_FILE_LINE never reported the end of the file", input, std::to_string(limit));
    std::free(buffer);
    platform::stream_close(stream);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::Shell shell(640 * 1024);
    fake::add_file("C:\\FUZZ.CMD", input);
    read_all(input, 82);
    read_all(input, static_cast<int16_t>(2 + size % 9));
    return 0;
}
