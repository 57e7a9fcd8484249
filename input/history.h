// The last 20 command texts, newest first.
#pragma once

#include <cstddef>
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

// The next older entry, from the newest when from_newest, whose text begins with the first
// length bytes of prefix (in any case where the system ignores case); null when none does.
const char* HISTORY_SEARCH(const char* prefix, size_t length, bool from_newest);

// The oldest or the newest entry, which browsing goes on from; null when there is none.
const char* HISTORY_END(bool oldest);
