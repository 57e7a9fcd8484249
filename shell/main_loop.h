// The command loop: read a command, resolve it, run it.
#pragma once

#include <cstdint>

void VERIFY_ECHO(const char* word, const char* arguments);

// The next command to run, split into command_word and argument_text; a command refused with
// its own report is passed over.
int16_t GET_CMD(char* raw_line, int16_t raw_size, char* command, int16_t command_size);

// One turn of the loop: read a command and run it.
void run_one_command();
