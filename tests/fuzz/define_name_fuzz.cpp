// DEFINE_NAME and DEFINE_CMD on any command argument, one line each, against the parsing
// rule written out again; then every stored entry must be a name and value DEFINE can make,
// and SHOW SYMBOL must list and find them.
#include <cstring>
#include <set>

#include "commands/define.h"
#include "names/name_table.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

struct Definition {
    bool valid = false;
    std::string name, value;
};

Definition parse(const std::string& text) {
    std::string work = text + "!";
    Definition d;
    size_t at = work.find_first_not_of(' ');
    size_t end = work.find_first_of(" !", at);
    if (work[at] == '!') return d;
    d.name = work.substr(at, end - at);
    if (work[end] == '!') return d;
    at = work.find_first_not_of("\"!", end + 1);
    if (at == std::string::npos) return d;
    d.value = work.substr(at, work.find_first_of("\"!", at) - at);
    d.valid = !d.value.empty();
    return d;
}

struct WalkCheck {
    const std::string* input;
    size_t count;
};

void check_node(const NameNode& node, void* context) {
    WalkCheck& check = *static_cast<WalkCheck*>(context);
    std::string name = node.name, value = node.value;
    ++check.count;
    FUZZ_CHECK(name.find_first_of(" !") == std::string::npos, *check.input, name);
    FUZZ_CHECK(name == fuzz::upper(name), *check.input, name);
    FUZZ_CHECK(!value.empty() && value.size() <= 82, *check.input, value);
    FUZZ_CHECK(value.find_first_of("\"!") == std::string::npos, *check.input, value);
    FUZZ_CHECK(node.abbreviation_length >= 0 && static_cast<size_t>(node.abbreviation_length) <= name.size(),
               *check.input, name + " " + std::to_string(node.abbreviation_length));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in = fuzz::read_input(data, size);
    fuzz::Shell shell(in.heap_size);
    // Each line as typed after DEFINE, option word and all, made once.
    std::vector<std::string> commands;
    for (const std::string& line : fuzz::split_lines(in.bytes)) commands.push_back(fuzz::as_command(line, 82));
    fuzz::run_guarded([&] {
        for (const std::string& command : commands) {
            std::string text = fuzz::upper(command);
            Definition expected = parse(text);
            int32_t result = DEFINE_NAME("Symbol", symbol_table, text.c_str());
            // -1: a valid definition that found no memory, and stored nothing.
            bool no_room = expected.valid && result == -1;
            FUZZ_CHECK(result == (expected.valid ? 1 : 0) || no_room, in.bytes, text + " -> " + std::to_string(result));
            std::string bare = expected.name;
            size_t star = bare.find('*');
            if (star != std::string::npos) bare.erase(star, 1);
            if (expected.valid && !no_room && !bare.empty() && bare.find('*') == std::string::npos) {
                const char* value;
                NameNode* node;
                FUZZ_CHECK(NAME_LOOKUP(symbol_table, bare.c_str(), &value, &node) == 1, in.bytes, bare);
                std::string stored = node->value;
                if (std::string(node->name) == bare) FUZZ_CHECK_EQ(stored, expected.value, in.bytes);
            }
            DEFINE_CMD(command.c_str());
        }
        WalkCheck check{&in.bytes, 0};
        NAME_WALK(symbol_table, check_node, &check);
        SHOW_NAMES(symbol_table, "Symbol", "");
        // Listing leaves the table as it was, so a pattern already listed would only list
        // the same names again.
        std::set<std::string> patterns;
        for (const std::string& command : commands) {
            std::string pattern = fuzz::upper(command);
            if (patterns.insert(pattern).second) SHOW_NAMES(symbol_table, "Symbol", pattern.c_str());
        }
    });
    return 0;
}
