/*
 * Finds handlers by name, accepting abbreviations. OPT_DISP cuts its text into an option word and
 * the rest, looks the word up with TABLE_LOOKUP and calls the handler or reports an unknown
 * option.
 */
#include "core/tables.h"

#include "base/heap.h"
#include "core/messages.h"

const CommandEntry* TABLE_LOOKUP(const CommandEntry* table, const char* word) {
    size_t length = text_length(word);
    for (const CommandEntry* row = table; row->name; ++row) {
        size_t i = 0;
        // A name shorter than the word meets the word with its terminating zero.
        while (i < length && row->name[i] == word[i]) ++i;
        // An empty word would match the first row, so OPT_DISP tests for one before calling.
        if (i == length) return row;
    }
    return nullptr;
}

int32_t OPT_DISP(const CommandEntry* table, const char* label, const char* text, OptionCase option_case) {
    char* copy = checked_text(text, "OPT_DISP");
    if (option_case == OptionCase::upper) upper_ascii_in_place(copy);

    char* start = copy;
    while (*start == ' ' || *start == '!') ++start;
    char* end = start;
    while (*end && *end != ' ' && *end != '!') ++end;
    // Must be taken before the separator becomes a zero; without a separator the handler gets an
    // empty text.
    const char* option_text = *end ? end + 1 : end;
    *end = 0;
    upper_ascii_in_place(start);

    const CommandEntry* row = *start ? TABLE_LOOKUP(table, start) : nullptr;
    if (!row) {
        report<Msg::UKO>(*start ? start : "<null>", label);
    } else {
        row->handler(option_text);
    }
    // option_text points into copy, so the block is freed only after the handler returns.
    heap_free(copy);
    return 1;
}
