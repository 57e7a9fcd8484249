#include "shell/typed_line.h"

#include "base/heap.h"
#include "base/text.h"
#include "core/messages.h"
#include "input/acquisition.h"
#include "names/name_table.h"
#include "names/translate.h"

namespace {

// Each command of the line as the loop will take it: the comment cut, white space folded,
// split at ";"; its arguments are what follows the command word.
bool command_keeps_its_text(const char* command, size_t length, bool say_why) {
    while (length && *command == ' ') ++command, --length;
    while (length && *command != ' ') ++command, --length;
    char* arguments = checked_text_n(command, length, "READ_CMD");
    const char* name = "";
    if (*arguments) {
        TRANSLATE_SYMBOLS(symbol_table, arguments, "'");
        name = undefined_reference();
    }
    bool keeps = !*name;
    if (!keeps && say_why) report<Msg::UNDSYM>(name);
    heap_free(arguments);
    return keeps;
}

}  // namespace

bool typed_line_keeps_its_text(const char* line, bool say_why) {
    char* cleaned = CLEAN_LINE(line);
    bool keeps = true;
    const char* at = cleaned;
    while (keeps && *at) {
        const char* end = at;
        while (*end && *end != ';') ++end;
        keeps = command_keeps_its_text(at, static_cast<size_t>(end - at), say_why);
        at = *end ? end + 1 : end;
    }
    heap_free(cleaned);
    return keeps;
}
