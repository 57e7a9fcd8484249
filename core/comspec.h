// The command processor named by COMSPEC, which runs every command the shell does not know.
#pragma once

extern char* comspec_path;

// Reads COMSPEC at start; without it the program ends with status 1.
void GET_COMSPEC();
