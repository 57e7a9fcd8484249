/*
 * Starts the shell, then reads and runs commands in an endless loop. Each turn takes a line
 * through GET_CMD, translates symbols in the arguments and looks the command word up in
 * command_table. A matching row's handler runs the command; otherwise EXTERNAL_CMD gets it.
 */
#include "core/main_loop.h"

#include "base/heap.h"
#include "commands/cmdfile.h"
#include "commands/prompt.h"
#include "core/display.h"
#include "core/external.h"
#include "core/messages.h"
#include "core/tables.h"
#include "input/acquisition.h"
#include "input/editor.h"
#include "input/history.h"
#include "names/name_table.h"
#include "names/resolve.h"
#include "names/translate.h"

int32_t verify_on = 0;

namespace {
char raw_line[83];
char command_buffer[83];
}  // namespace

void VERIFY_ECHO(const char* word, const char* arguments) { report(Msg::VERIFY, word, arguments); }

void run_one_command() {
    int16_t result = GET_CMD(raw_line, sizeof raw_line, command_buffer, sizeof command_buffer);
    if (result == RC_NO_COMMAND) {
        // While a command file is active, a turn without a command passes without a message.
        if (!cmdfile_active) report(Msg::CNF);
        return;
    }
    if (result == RC_END_OF_FILE) {
        cmdfile_active = 0;
        return;
    }

    const char* arguments = TRANSLATE_SYMBOLS(symbol_table, argument_text.c_str(), "'");
    if (verify_on) VERIFY_ECHO(command_word.c_str(), arguments);

    const CommandEntry* row = TABLE_LOOKUP(command_table, command_word.c_str());
    if (row) {
        row->handler(arguments);
        return;
    }
    // Logical names are translated here for external commands only; a table handler receives its
    // arguments without this step.
    char* translated = TRANSLATE_LOGICALS(logical_table, arguments, ":");
    EXTERNAL_CMD(translated);
    heap_free(translated);
}

void start_shell() {
    init_version_text();
    reset_name_tables();
    DETECT_DISPLAY();
    refresh_prompt();
    GET_COMSPEC();
    cmdfile_dir = INIT_CMDFILE_DIR();
    INIT_HISTORY();
    recall_text.clear();
    init_home_dir();
    // Reads monochrome, so it must follow DETECT_DISPLAY, and BANNER draws in the colours chosen
    // here, so it must come first.
    SET_COLOURS(1);
    BANNER("Starting");

    quiet_open = 1;
    GETFL_CMD("KOVSETUP.DAT");
    quiet_open = 0;
}

void kov_main() {
    start_shell();
    for (;;) run_one_command();
}
