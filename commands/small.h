// SAY, CLEAR, DEFINE VERIFY and the SHOW items.
#pragma once

#include <cstdint>

int32_t SAY_CMD(const char* text);
int32_t CLEAR_CMD(const char* text);
int32_t VERIFY_CMD(const char* text);
int32_t SHOW_CMD(const char* text);
int32_t SHOW_CORE(const char* text);
int32_t SHOW_TIME(const char* text);
int32_t SHOW_VERSION(const char* text);
