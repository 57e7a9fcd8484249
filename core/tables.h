// The command table and the DEFINE and SHOW option tables.
#pragma once

#include <cstdint>

using Handler = int32_t (*)(const char* text);

struct CommandEntry {
    const char* name;  // upper case; null ends the table
    Handler handler;
};

extern const CommandEntry command_table[];
extern const CommandEntry define_options[];
extern const CommandEntry show_options[];

// The first row whose name begins with word (case counts), or null.
const CommandEntry* TABLE_LOOKUP(const CommandEntry* table, const char* word);

int32_t OPT_DISP(const CommandEntry* table, const char* label, const char* text);
