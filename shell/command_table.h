// The built-in commands, in the order that decides what an abbreviation means.
#pragma once

#include "core/tables.h"
#include "platform/platform.h"

extern const CommandEntry command_table[];
extern const CommandEntry job_command_table[];

// The row of the command table for the word, else of the job commands where programs can
// stop.  Inline, so that KOV.COM holds no job commands.
inline const CommandEntry* find_command(const char* word) {
    const CommandEntry* row = TABLE_LOOKUP(command_table, word);
    if (!row && platform::job_control()) row = TABLE_LOOKUP(job_command_table, word);
    return row;
}
