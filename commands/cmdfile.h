// Command files: GETFL and @, the start-up file and the command-file search.
#pragma once

#include <cstdint>

#include "platform/platform.h"

extern int32_t quiet_open;
extern char* home_dir;        // ends in a backslash, or empty
extern char* cmdfile_dir;     // from KOVDIR: empty or ends in a backslash, upper case

int32_t GETFL_CMD(const char* text);
platform::Stream* FIND_CMDFILE(const char* name, const char* mode);

struct FileSpec {
    char drive[3];
    char directory[130];
    char name[9];
    char extension[5];
};
void SPLIT_FILESPEC(const char* filespec, FileSpec& parts);

char* INIT_CMDFILE_DIR();

// Opens KOVSETUP.DAT as the command file when there is one; silent when there is none.
void open_startup_file();

// home_dir from the running program's path, cut after its last backslash.
void init_home_dir();
