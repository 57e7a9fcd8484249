// Start-up and the command loop.
#pragma once

#include <cstdint>

extern int32_t verify_on;

void VERIFY_ECHO(const char* word, const char* arguments);

// One turn of the loop: read a command and run it.
void run_one_command();
