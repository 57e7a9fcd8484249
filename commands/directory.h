// CD and SD.
#pragma once

#include <cstdint>

// Declares four functions that take text, with only SELECT_DRIVE returning nothing.
int32_t CD_CMD(const char* text);
int32_t SD_CMD(const char* text);
int32_t SET_DEFAULT(const char* place);
void SELECT_DRIVE(const char* text);
