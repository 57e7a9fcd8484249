// SET and SHOW ENVIRONMENT.
#pragma once

#include <cstdint>

int32_t SET_CMD(const char* text);
int32_t SHOW_ENV(const char* text);
