#include "shell/main_loop.h"

#include "base/limits.h"
#include "base/heap.h"
#include "commands/small.h"
#include "core/messages.h"
#include "core/result_codes.h"
#include "input/acquisition.h"
#include "names/name_table.h"
#include "names/resolve.h"
#include "names/translate.h"
#include "platform/platform.h"
#include "shell/command_table.h"
#include "shell/external.h"
#include "shell/start.h"

namespace {
char raw_line[kLineSize];
char command_buffer[kLineSize];
}  // namespace

void VERIFY_ECHO(const char* word, const char* arguments) { report<Msg::VERIFY>(word, arguments); }

// A command refused with its own report goes on to the next one, so that the report is not
// followed by "No Command on line".
int16_t GET_CMD(char* raw_line, int16_t raw_size, char* command, int16_t command_size) {
    for (;;) {
        int16_t result = READ_CMD(raw_line, raw_size, command, command_size);
        if (result != RC_COMMAND) return result;
        result = resolve_command(command);
        if (!command_refused()) return result;
    }
}

void run_one_command() {
    forget_lost_names();
    int16_t result = GET_CMD(raw_line, sizeof raw_line, command_buffer, sizeof command_buffer);
    if (result == RC_NO_COMMAND) {
        if (!cmdfile_active) report<Msg::CNF>();
        return;
    }
    if (result == RC_END_OF_FILE) return;

    const char* arguments = TRANSLATE_SYMBOLS(symbol_table, argument_text.c_str(), "'");
    if (verify_on) VERIFY_ECHO(command_word.c_str(), arguments);

    const CommandEntry* row = find_command(command_word.c_str());
    if (row) {
        row->handler(arguments);
        return;
    }
    char* translated = TRANSLATE_LOGICALS(logical_table, arguments, ":");
    // Where names tell upper from lower case, the program is the one named in the case typed.
    const TextBuf<kLineSize>& program = platform::case_sensitive_system() ? command_word_as_given : command_word;
    EXTERNAL_CMD(program.c_str(), translated);
    heap_free(translated);
}

void kov_main() {
    start_shell();
    for (;;) run_one_command();
}
