#include "input/history.h"

#include "base/heap.h"
#include "base/text.h"
#include "core/messages.h"
#include "platform/platform.h"

CommandHistory command_history = {{}, nullptr, -1, 0};

// Runs once, before anything was stored: the slots are forgotten, not released, which also
// lets a test start afresh on a new heap.
void INIT_HISTORY() {
    for (char*& slot : command_history.slots) slot = nullptr;
    command_history.spare = nullptr;
    command_history.history_position = -1;
    command_history.enabled = 1;
}

char* STR_SAVE(const char* text) {
    return checked_text(text, "STR_SAVE/SAVCMD");
}

void SAVCMD(const char* text) {
    CommandHistory& history = command_history;
    if (!history.enabled) return;
    history.history_position = -1;
    if (history.slots[0] && text_equal(history.slots[0], text)) return;

    // The copy is made before anything moves, so that an exhausted heap stops the program
    // with the store still intact.
    char* copy = STR_SAVE(text);
    // The entry pushed out is kept until the next store, so that a line taken back at once
    // (a blank line into a full history) leaves the slots exactly as they were.
    heap_free(history.spare);
    history.spare = history.slots[kHistorySlots - 1];
    for (int slot = kHistorySlots - 1; slot > 0; --slot) history.slots[slot] = history.slots[slot - 1];
    history.slots[0] = copy;
}

void UNSAVE_CMD() {
    CommandHistory& history = command_history;
    if (!history.slots[0]) return;
    heap_free(history.slots[0]);
    for (int slot = 0; slot < kHistorySlots - 1; ++slot) history.slots[slot] = history.slots[slot + 1];
    history.slots[kHistorySlots - 1] = history.spare;
    history.spare = nullptr;
}

const char* RECALL_STEP(const char* direction) {
    CommandHistory& history = command_history;
    if (!history.enabled) return nullptr;
    if (direction[0] == 'R') {
        int32_t candidate = history.history_position + 1;
        if (candidate >= kHistorySlots || !history.slots[candidate]) return nullptr;
        history.history_position = candidate;
        return history.slots[candidate];
    }
    int32_t candidate = history.history_position - 1;
    if (candidate < 0) {
        history.history_position = -1;
        return nullptr;
    }
    history.history_position = candidate;
    return history.slots[candidate];
}

namespace {

bool begins_with(const char* text, const char* prefix, size_t length) {
    if (!platform::case_sensitive_system()) return text_compare_folded_n(text, prefix, length) == 0;
    for (size_t i = 0; i < length; ++i)
        if (text[i] != prefix[i]) return false;
    return true;
}

}  // namespace

const char* HISTORY_SEARCH(const char* prefix, size_t length, bool from_newest) {
    CommandHistory& history = command_history;
    if (!history.enabled) return nullptr;
    for (int32_t slot = from_newest ? 0 : history.history_position + 1; slot < kHistorySlots; ++slot) {
        const char* entry = history.slots[slot];
        if (!entry) break;
        if (begins_with(entry, prefix, length)) {
            history.history_position = slot;
            return entry;
        }
    }
    return nullptr;
}

const char* HISTORY_END(bool oldest) {
    CommandHistory& history = command_history;
    if (!history.enabled || !history.slots[0]) return nullptr;
    int32_t slot = 0;
    if (oldest)
        while (slot + 1 < kHistorySlots && history.slots[slot + 1]) ++slot;
    history.history_position = slot;
    return history.slots[slot];
}
