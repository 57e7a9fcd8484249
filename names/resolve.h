// Splits each command into an upper-case command word and its argument text; a symbol may
// stand for a whole command.
#pragma once

#include <cstdint>

#include "base/text.h"

extern TextBuf<83> command_word;
extern TextBuf<83> argument_text;

extern const char* const PREFIX_COMMANDS[3];

int16_t GET_CMD(char* raw_line, int16_t raw_size, char* command, int16_t command_size);
