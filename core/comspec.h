// The command processor named by COMSPEC, which runs every command the shell does not know.
#pragma once

#include <cstdint>

extern char* comspec_path;

// Reads COMSPEC at start; without it the program ends with status 1.
void GET_COMSPEC();

// Reports a run of the command processor that failed to start or ended with a non-zero
// status, the same way for every command that starts it: KOV-E-EXTCMD with the text of the
// error number the run left behind; and, once, that the shell could not get out of the
// program's way (KOV-W-NOSWAP).  Returns the result.
int32_t report_command_processor(int32_t result);
