// The result codes of command acquisition, passed up unchanged to the main loop.
#pragma once

#include <cstdint>

constexpr int16_t RC_COMMAND = 1;
constexpr int16_t RC_END_OF_FILE = -1;
constexpr int16_t RC_NO_COMMAND = -1015;
