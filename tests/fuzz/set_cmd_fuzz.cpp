// SET_CMD and SHOW_ENV on any command argument, one line each: a valid assignment stores
// exactly NAME=value with the name upper-cased, anything else leaves the environment as it
// was.
#include "commands/environment.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in = fuzz::read_input(data, size);
    fuzz::Shell shell(in.heap_size);
    fuzz::run_guarded([&] {
        for (const std::string& line : fuzz::split_lines(in.bytes)) {
            std::string text = fuzz::as_command(line, 82);
            // Leading equals signs are skipped before the name begins. For "==A=b", start is 2 and
            // equals is 3, so the name is "A" and the value is "b".
            size_t start = text.find_first_not_of('=');
            size_t equals = start == std::string::npos ? std::string::npos : text.find('=', start);
            // The value must hold at least one character: "A=" has equals at 1 and size 2, so it
            // counts as invalid, as does a text of equals signs alone.
            bool valid = !text.empty() && equals != std::string::npos && equals + 1 < text.size();
            std::vector<std::string> before;
            // The copy has to be taken before SET_CMD runs, and it is needed only where the
            // environment must come out unchanged.
            if (!text.empty() && !valid) before = fake::machine().environment;

            int32_t result = SET_CMD(text.c_str());
            if (text.empty()) {
                FUZZ_CHECK(result == 1 && !fake::machine().starts.empty(), in.bytes, text);
            } else if (!valid) {
                FUZZ_CHECK(result == 0 && fake::machine().environment == before, in.bytes, text);
            } else {
                std::string name = fuzz::upper(text.substr(start, equals - start));
                std::string value = text.substr(equals + 1);
                const char* stored = platform::env_get(name.c_str());
                if (result == 0) {
                    std::string got = stored ? stored : "(none)";
                    FUZZ_CHECK_EQ(got, value, in.bytes);
                } else {
                    // Once the assignment is valid, -1 is the one other result accepted, and the
                    // stored value is then not compared.
                    FUZZ_CHECK(result == -1, in.bytes, text + " -> " + std::to_string(result));
                }
            }
            SHOW_ENV(fuzz::upper(text).c_str());
        }
    });
    return 0;
}
