// SAY, CLEAR, DEFINE VERIFY and EXIT.
#pragma once

#include <cstdint>

// Each command is echoed before it runs while this is set.
extern int32_t verify_on;

int32_t SAY_CMD(const char* text);
int32_t CLEAR_CMD(const char* text);
int32_t VERIFY_CMD(const char* text);
// Ends the session; first, while programs are stopped, says so once (see commands/jobs.h).
int32_t EXIT_CMD(const char* text);
