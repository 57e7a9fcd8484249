// RENDER_PROMPT on any PROMPT value, in a current directory taken from the input's first
// line, against the $ codes written out again; then PROMPT_CMD with the value as a command
// argument.  The rendered prompt holds at most 81 characters, the entry at most 82.
#include <cstring>

#include "commands/prompt.h"
#include "input/prompt.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string render(const std::string& setting) {
    std::string out;
    for (size_t i = 0; i < setting.size(); ++i) {
        if (setting[i] != '$') {
            if (out.size() < 81) out += setting[i];
            continue;
        }
        if (++i >= setting.size()) break;
        char directory[81];
        switch (fuzz::upper(std::string(1, setting[i]))[0]) {
        case '$': out += '$'; break;
        case 'B': out += '|'; break;
        case 'D': out += "Sun 12-31-1995"; break;
        case 'E': out += '\x1b'; break;
        case 'G': out += '>'; break;
        case 'H':
            if (!out.empty()) out.pop_back();
            break;
        case 'L': out += '<'; break;
        case 'N':
            if (platform::current_directory(directory, sizeof directory)) out += directory[0];
            break;
        case 'P':
            if (platform::current_directory(directory, sizeof directory)) out += directory;
            break;
        case 'Q': out += '='; break;
        case 'T': out += " 9:05:03.27"; break;
        case '_': out += "\r\n"; break;
        default: break;
        }
        // The area holds 81 characters: what does not fit is cut at once, before a later
        // backspace takes one out.
        if (out.size() > 81) out.resize(81);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in = fuzz::read_input(data, size);
    fuzz::Shell shell(in.heap_size);
    std::string text;
    for (char c : in.bytes)
        if (c != 0) text += c;
    size_t line_end = text.find('\n');
    std::string directory = line_end == std::string::npos ? std::string() : text.substr(0, line_end);
    std::string setting = line_end == std::string::npos ? text : text.substr(line_end + 1);

    fake::Machine& machine = fake::machine();
    // Sunday 31 December 1995, 9:05:03.27.
    machine.calendar = platform::CalendarTime{3, 5, 9, 31, 11, 95, 0, 364, 0};
    machine.clock = platform::ClockTime{9, 5, 3, 27};
    machine.current_dir[2] = "C:\\" + fuzz::upper(directory.substr(0, 100));
    machine.environment = {"PROMPT=" + setting};

    fuzz::run_guarded([&] {
        std::string got = RENDER_PROMPT(), expected = render(setting);
        FUZZ_CHECK_EQ(got, expected, in.bytes);

        std::string argument = fuzz::as_command(setting, 82);
        PROMPT_CMD(argument.c_str());
        const char* stored = platform::env_get("PROMPT");
        FUZZ_CHECK(stored, in.bytes, "(no PROMPT)");
        if (!argument.empty()) {
            std::string kept = stored, wanted = argument.substr(0, 75);
            FUZZ_CHECK_EQ(kept, wanted, in.bytes);
        }
        refresh_prompt();
        FUZZ_CHECK(prompt_text.length() <= 81 && std::strlen(prompt_text.c_str()) == prompt_text.length(), in.bytes,
                   prompt_text.c_str());
    });
    return 0;
}
