// Delivers the shell one command at a time: from the rest of a line split at ";", from the
// open command file, or from the keyboard.
#pragma once

#include <cstdint>

#include "platform/platform.h"

constexpr int16_t RC_COMMAND = 1;
constexpr int16_t RC_END_OF_FILE = -1;
constexpr int16_t RC_NO_COMMAND = -1015;

// The command-file state; command files do not nest.
extern int32_t cmdfile_active;
extern platform::Stream* cmdfile_stream;
extern char* cmdfile_name;

// Fills the command buffer (83 bytes) with the next command; size is the raw-line buffer's.
int16_t READ_CMD(char* raw_line, int16_t size, char* command);

// Heap text: comment dropped, leading spaces skipped, white-space runs folded to one blank.
char* CLEAN_LINE(const char* text);

// One line of the command file into buffer; -1 at the end of the file.
int16_t READ_FILE_LINE(platform::Stream* stream, char* buffer, int16_t limit);

// Forgets any pending remainder (start-up and tests); it is not released.
void reset_acquisition();
