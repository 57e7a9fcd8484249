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

// KOVHIST: the file the history is kept in across sessions.  At start the file is cut to its
// newest KOVHISTSIZE lines (500 by default) and its newest lines fill the history; every line
// entered is added to it at once; F8 goes on into its older lines.  A file that cannot be
// used is given up with one warning.
void HISTORY_FILE_START();
void HISTORY_APPEND(const char* line);
