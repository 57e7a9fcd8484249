// GET_CMD with symbols defined: lines that start with "=" define a symbol (as DEFINE SYMBOL
// would, upper case), the other lines form a command file that GET_CMD reads to its end.
// The command word and the argument text must fit their areas, and the substitution that
// follows in the main loop must fit its own.
#include <cstdlib>

#include "base/heap.h"
#include "input/acquisition.h"
#include "commands/define.h"
#include "names/name_table.h"
#include "names/resolve.h"
#include "shell/main_loop.h"
#include "names/translate.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in = fuzz::read_input(data, size);
    const std::string& input = in.bytes;
    fuzz::Shell shell(in.heap_size);

    std::string file;
    std::vector<std::string> definitions;
    for (const std::string& line : fuzz::split_lines(input)) {
        if (!line.empty() && line[0] == '=')
            definitions.push_back(fuzz::upper(fuzz::as_command(line.substr(1), 82)));
        else
            file += line + "\n";
    }

    char* raw_line = static_cast<char*>(std::malloc(83));
    char* command = static_cast<char*>(std::malloc(83));
    fuzz::run_guarded([&] {
        for (const std::string& definition : definitions) DEFINE_NAME("Symbol", symbol_table, definition.c_str());
        fake::add_file("C:\\FUZZ.CMD", file);
        cmdfile_stream = platform::stream_open("C:\\FUZZ.CMD");
        cmdfile_name = heap_text("C:\\FUZZ.CMD");
        cmdfile_active = 1;
        for (size_t turn = 0; turn < file.size() + 4; ++turn) {
            int16_t result = GET_CMD(raw_line, 83, command, 83);
            if (result == RC_END_OF_FILE) return;
            if (result != RC_COMMAND) continue;
            std::string word = command_word.c_str(), arguments = argument_text.c_str();
            FUZZ_CHECK(word.size() <= 82 && word.size() == command_word.length(), input, word);
            FUZZ_CHECK(word.find_first_of(" !;") == std::string::npos, input, word);
            for (char c : word) FUZZ_CHECK(!(c >= 'a' && c <= 'z'), input, word);
            FUZZ_CHECK(arguments.size() <= 82 && arguments.size() == argument_text.length(), input, arguments);
            FUZZ_CHECK(arguments.find_first_of("!;") == std::string::npos, input, arguments);
            std::string substituted = TRANSLATE_SYMBOLS(symbol_table, argument_text.c_str(), "'");
            FUZZ_CHECK(substituted.size() <= 255, input, substituted);
        }
        fuzz::fail("the command file never ended", input, "");
    });
    std::free(raw_line);
    std::free(command);
    return 0;
}
