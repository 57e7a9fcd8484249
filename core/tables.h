// Rows of names and handlers, for the command table and the option tables, and their lookup.
#pragma once

#include <cstdint>

using Handler = int32_t (*)(const char* text);

struct CommandEntry {
    const char* name;  // upper case; null ends the table
    Handler handler;
};

// The first row whose name begins with word (case counts), or null.
const CommandEntry* TABLE_LOOKUP(const CommandEntry* table, const char* word);

// How the text after the option word reaches the option's handler; the option word itself
// is always matched in upper case.
enum class OptionCase : uint8_t { upper, as_typed };
int32_t OPT_DISP(const CommandEntry* table, const char* label, const char* text,
                 OptionCase option_case = OptionCase::upper);
