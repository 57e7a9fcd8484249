// Delivers the shell one command at a time: from the rest of a line split at ";", from the
// open command file, or from the keyboard.
#pragma once

#include <cstdint>

#include "core/result_codes.h"
#include "platform/platform.h"
#include "base/limits.h"


// What READ_FILE_LINE says of a line it did not take: the line is not run, and READ_CMD
// reports it with the file's name and the line's number.
constexpr int16_t RC_LINE_REFUSED = 2;   // it holds a character a command line cannot hold
constexpr int16_t RC_LINE_TOO_LONG = 3;  // it is longer than a command line

// The command-file state; command files do not nest.  cmdfile_line counts the lines read
// from the open file, from 0 when it is opened.
extern int32_t cmdfile_active;
extern platform::Stream* cmdfile_stream;
extern char* cmdfile_name;
extern int32_t cmdfile_line;

// The stream becomes the command file, read from its next line on; name is a heap text the
// state owns from now on.  A command file already open is ended first.
void open_command_file(platform::Stream* stream, char* name);

// Closes the command file, if one is open; its remaining lines are never read.
void end_command_file();

// Fills the command buffer with the next command; size is the raw-line buffer's and
// command_size the command buffer's (the shell's are 83 bytes each).
int16_t READ_CMD(char* raw_line, int16_t size, char* command, int16_t command_size = kLineSize);

// Heap text: comment dropped, leading spaces skipped, white-space runs folded to one blank.
char* CLEAN_LINE(const char* text);

// One line of the command file into buffer; -1 at the end of the file, RC_LINE_REFUSED or
// RC_LINE_TOO_LONG (the buffer then empty) for a line that is not to run.
int16_t READ_FILE_LINE(platform::Stream* stream, char* buffer, int16_t limit);

// No pending remainder and no command file (start-up and tests); neither is released.
void reset_acquisition();
