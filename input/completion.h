// Completing the word before the cursor: built-in commands, symbols, programs, folders,
// files and logical names.  Nothing is kept but the match last put in: every press searches
// the folders again, so completion takes no heap and no list of matches.
#pragma once

#include <cstdint>

#include "core/tables.h"

// The built-in commands that complete in the command word's place (the shell's table).
void set_completion_commands(const CommandEntry* table);

// What a completion key asks for.
struct CompletionRequest {
    const char* line;
    int32_t cursor;
    int32_t length;
    int32_t limit;
    bool again;     // the key before was a completion key as well: step through the matches
    bool backward;  // Shift-Tab: the match before
};

// True when line[from, cursor) is to become text followed by mark (a folder's separator, a
// logical name's colon, or 0 for none); false when nothing goes in (no match, or the match
// would not fit the line): the editor rings the bell.  text stays valid until the next call.
bool COMPLETE_WORD(const CompletionRequest& request, int32_t& from, const char*& text, char& mark);

// The completion mode of Tab: true when KOVTAB=COMPLETE is in the environment.
bool tab_completes();
