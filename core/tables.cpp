#include "core/tables.h"

#include "base/heap.h"
#include "commands/cmdfile.h"
#include "commands/directory.h"
#include "commands/environment.h"
#include "commands/prompt.h"
#include "commands/small.h"
#include "core/external.h"
#include "core/messages.h"
#include "input/recall.h"
#include "names/define.h"

// Row order decides what an abbreviation means: SHOW stands before SAY, SD and SET so
// that S alone is SHOW.
const CommandEntry command_table[] = {
    {"@", GETFL_CMD},       {"CD", CD_CMD},       {"CLEAR", CLEAR_CMD}, {"DEFINE", DEFINE_CMD},
    {"DOS", DOS_CMD},       {"EXIT", EXIT_CMD},   {"GETFL", GETFL_CMD}, {"PROMPT", PROMPT_CMD},
    {"QUIT", EXIT_CMD},     {"RECALL", RECALL},   {"SHOW", SHOW_CMD},   {"SAY", SAY_CMD},
    {"SD", SD_CMD},         {"SET", SET_CMD},     {nullptr, nullptr},
};

const CommandEntry define_options[] = {
    {"LOGICAL", define_logical},
    {"SYMBOL", define_symbol},
    {"VERIFY", VERIFY_CMD},
    {nullptr, nullptr},
};

const CommandEntry show_options[] = {
    {"CORE", SHOW_CORE},       {"DATE", SHOW_TIME},     {"ENVIRONMENT", SHOW_ENV}, {"LOGICAL", show_logical},
    {"SYMBOL", show_symbol},   {"TIME", SHOW_TIME},     {"VERSION", SHOW_VERSION}, {nullptr, nullptr},
};

const CommandEntry* TABLE_LOOKUP(const CommandEntry* table, const char* word) {
    size_t length = text_length(word);
    for (const CommandEntry* row = table; row->name; ++row) {
        size_t i = 0;
        // A name shorter than the word meets the word with its terminating zero.
        while (i < length && row->name[i] == word[i]) ++i;
        if (i == length) return row;
    }
    return nullptr;
}

int32_t OPT_DISP(const CommandEntry* table, const char* label, const char* text) {
    char* copy = checked_text(text, "OPT_DISP");
    upper_ascii_in_place(copy);

    char* start = copy;
    while (*start == ' ' || *start == '!') ++start;
    char* end = start;
    while (*end && *end != ' ' && *end != '!') ++end;
    const char* option_text = *end ? end + 1 : end;
    *end = 0;

    const CommandEntry* row = *start ? TABLE_LOOKUP(table, start) : nullptr;
    if (!row) {
        report(Msg::UKO, *start ? start : "<null>", label);
    } else {
        row->handler(option_text);
    }
    heap_free(copy);
    return 1;
}
