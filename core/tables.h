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

int32_t OPT_DISP(const CommandEntry* table, const char* label, const char* text);
