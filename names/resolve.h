// Splits each command into an upper-case command word and its argument text; a symbol may
// stand for a whole command.
#pragma once

#include <cstdint>

#include "base/limits.h"
#include "base/text.h"

extern TextBuf<kLineSize> command_word;
extern TextBuf<kLineSize> argument_text;
// The command word in the case it was typed in (or stood in a symbol's value): on a system
// whose programs and files tell upper from lower case, the program to run is named by it.
extern TextBuf<kLineSize> command_word_as_given;

extern const char* const PREFIX_COMMANDS[3];

// Splits one command from line acquisition into command_word and argument_text, expanding a
// symbol used as the command word.  RC_NO_COMMAND when nothing is left to run.
int16_t resolve_command(const char* command);

// The last command was refused with a report of its own (a symbol's command too long).
bool command_refused();

// Command word, argument text and the refusal as before start-up.
void reset_resolution();
