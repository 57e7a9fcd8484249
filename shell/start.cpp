#include "shell/start.h"

#include "commands/cmdfile.h"
#include "commands/small.h"
#include "core/comspec.h"
#include "core/display.h"
#include "core/messages.h"
#include "input/acquisition.h"
#include "input/completion.h"
#include "input/editor.h"
#include "input/history.h"
#include "input/prompt.h"
#include "names/name_table.h"
#include "names/resolve.h"
#include "platform/platform.h"
#include "shell/command_table.h"
#include "shell/typed_line.h"

void reset_shell_state() {
    reset_messages();
    reset_display();
    comspec_path = nullptr;

    reset_acquisition();
    reset_editor();
    set_line_check(nullptr);
    set_completion_commands(command_table);
    INIT_HISTORY();
    prompt_text.clear();

    reset_name_tables();
    reset_resolution();

    quiet_open = 0;
    home_dir = nullptr;
    cmdfile_dir = nullptr;
    verify_on = 0;
}

// The state reset empties both name tables, the history and the editor's recall text, each in
// its turn of the start-up order.
void start_shell() {
    reset_shell_state();
    init_version_text();
    DETECT_DISPLAY();
    refresh_prompt();
    GET_COMSPEC();
    cmdfile_dir = INIT_CMDFILE_DIR();
    init_home_dir();
    SET_COLOURS(1);
    // Users of a POSIX shell write ' as quoting; a line typed with it is not cut silently.
    if (platform::case_sensitive_system()) set_line_check(typed_line_keeps_its_text);
    BANNER("Starting");
    HISTORY_FILE_START();

    open_startup_file();
}
