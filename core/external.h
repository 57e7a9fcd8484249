// Commands run by the DOS command processor named by COMSPEC.
#pragma once

#include <cstdint>

extern char* comspec_path;

void GET_COMSPEC();
int32_t EXTERNAL_CMD(const char* arguments);
int32_t DOS_CMD(const char* text);

// The text for an error number, followed by its line feed.
const char* error_text(int number);
