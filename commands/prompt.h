// The PROMPT command.
#pragma once

#include <cstdint>

int32_t PROMPT_CMD(const char* text);
