#include "core/comspec.h"

#include "core/error_texts.h"
#include "core/messages.h"
#include "platform/platform.h"

// The whole value of COMSPEC, never cut: a cut path would start some other program.  (A path
// longer than the system can start a program by is refused when a program is started.)
char* comspec_path = nullptr;

void GET_COMSPEC() {
    const char* value = platform::env_get("COMSPEC");
    if (!value || !*value) {
        platform::write_stderr("\nNo COMSPEC variable in Environment\n");
        platform::exit_program(1);
    }
    comspec_path = checked_text(value, "GET_COMSPEC");
}

int32_t report_command_processor(int32_t result) {
    report_terminal_failure();
    if (!report_stopped_program() && result != 0) {
        // A program that ran and failed says how it ended, where the system tells; one that
        // could not start, the error it left.
        const char* ending = result > 0 ? platform::last_run_ending() : nullptr;
        report<Msg::EXTCMD>(ending ? ending : error_text(platform::error_number()));
    }
    if (platform::swap_warning_due()) report<Msg::NOSWAP>();
    return result;
}
