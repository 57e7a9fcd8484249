// The last 20 command texts, newest first.
#pragma once

#include <cstdint>

constexpr int kHistorySlots = 20;

struct CommandHistory {
    char* slots[kHistorySlots];
    char* spare;
    int32_t history_position;
    int16_t enabled;
};

extern CommandHistory command_history;

void INIT_HISTORY();
void SAVCMD(const char* text);
char* STR_SAVE(const char* text);
void UNSAVE_CMD();
// "R..." steps to the next older entry, anything else to the next newer one; null at the ends.
const char* RECALL_STEP(const char* direction);
