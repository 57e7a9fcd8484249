// Commands run by the DOS command processor named by COMSPEC.
#pragma once

#include <cstdint>

// Runs "/c word arguments" through the command processor; the word's logical names are
// translated here, the arguments' by the caller.
int32_t EXTERNAL_CMD(const char* word, const char* arguments);
int32_t DOS_CMD(const char* text);
