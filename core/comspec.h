// The command processor named by COMSPEC, which runs every command the shell does not know.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/error_texts.h"
#include "core/messages.h"
#include "platform/platform.h"

extern char* comspec_path;

// Reads COMSPEC at start; without it the program ends with status 1.
void GET_COMSPEC();

// Reports a run of the command processor that failed to start or ended with a non-zero
// status, the same way for every command that starts it: KOV-E-EXTCMD with the text of the
// error number the run left behind, or KOV-I-STOPPED for a program that stopped instead of
// ending; and, once, that the shell could not get out of the program's way (KOV-W-NOSWAP) or
// found no terminal for it (KOV-W-NOPTY).  Returns the result.
int32_t report_command_processor(int32_t result);

// KOV-I-STOPPED when the last program run stopped instead of ending; false when it ended.
// Inline, so that where programs never stop (DOS) nothing of it is built.
inline bool report_stopped_program() {
    size_t count = platform::job_count();
    if (!platform::last_run_stopped() || count == 0) return false;
    platform::Job job = platform::job_at(count - 1);
    report<HostMsg::STOPPED>(static_cast<int>(job.number), job.command);
    return true;
}

// KOV-W-NOPTY, once, when programs found no terminal of their own.
inline void report_terminal_failure() {
    if (int failure = platform::terminal_failure_due()) report<HostMsg::NOPTY>(error_text(failure));
}
