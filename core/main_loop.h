// Start-up and the command loop.
#pragma once

#include <cstdint>

extern int32_t verify_on;

void VERIFY_ECHO(const char* word, const char* arguments);

// The start-up, once, in its order: up to the banner and the start-up command file.
void start_shell();

// One turn of the loop: read a command and run it.
void run_one_command();
