// Inputs for the translation targets: every line but the last defines a name, "NAME VALUE"
// (the name may carry its abbreviation mark), the last line is the text to translate.
#pragma once

#include <string>
#include <vector>

#include "names/name_table.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

struct NameInput {
    std::string subject;
    bool values_hold_quote = false;
};

// Defines the names in table and returns the subject, made as line acquisition would have
// delivered it and cut to limit.
inline NameInput define_names(NameTable& table, const std::string& input, size_t limit, char quote) {
    std::vector<std::string> lines = split_lines(input);
    NameInput result;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        std::string line = as_command(lines[i], 82);
        size_t blank = line.find(' ', 1);
        if (line.empty() || line[0] == ' ' || blank == std::string::npos || blank + 1 >= line.size()) continue;
        std::string name = upper(line.substr(0, blank));
        std::string value;
        for (char c : line.substr(blank + 1))
            if (c != '"') value += c;
        if (value.empty()) continue;
        if (value.find(quote) != std::string::npos) result.values_hold_quote = true;
        NAME_STORE(table, name.c_str(), value.c_str());
    }
    result.subject = lines.empty() ? std::string() : lines.back();
    std::string kept;
    for (char c : result.subject)
        if (c != 0 && c != '!' && c != ';') kept += c;
    if (kept.size() > limit) kept.resize(limit);
    result.subject = kept;
    return result;
}

inline const char* lookup(const NameTable& table, const std::string& name) {
    const char* value;
    NameNode* node;
    return NAME_LOOKUP(table, name.c_str(), &value, &node) == 1 ? value : nullptr;
}

// Appends what fits in a 255-character result, as the shell's output areas do.
inline void append_bounded(std::string& out, const std::string& text) {
    for (char c : text) {
        if (out.size() >= 255) return;
        out += c;
    }
}

}  // namespace fuzz
