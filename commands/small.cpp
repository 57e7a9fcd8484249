#include "commands/small.h"

#include "commands/jobs.h"
#include "core/messages.h"

int32_t verify_on = 0;

// The text is data: a "%" in it is shown as typed.
int32_t SAY_CMD(const char* text) {
    con_newline();
    con_write(text);
    return 1;
}

int32_t CLEAR_CMD(const char*) {
    BANNER("Running");
    return 1;
}

// Every DEFINE VERIFY toggles, whatever words follow it.
int32_t VERIFY_CMD(const char*) {
    verify_on = verify_on ? 0 : 1;
    if (verify_on)
        report<Msg::VERON>();
    else
        report<Msg::VEROFF>();
    return 1;
}

int32_t EXIT_CMD(const char*) {
    if (stopped_programs_hold_exit()) return 1;
    close_session();
}
