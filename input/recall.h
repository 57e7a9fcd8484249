// RECALL: the history in a framed pop-up window drawn straight into screen memory.
#pragma once

#include <cstdint>

int32_t RECALL(const char* text);

// The chosen entry, or the empty text when there was nothing to show (no history, or a
// screen with no room for the window) or the user cancelled.
const char* RECALL_LIST();

// The 0-based index of the chosen text, or -1.  list ends with a null reference.
int32_t popup(int16_t row, int16_t column, const char* const* list);

// One shown window, for popup and for tests that look at the screen while it is up.
struct PopupWindow {
    int16_t top, left;       // 0-based screen row and column of the frame's corner
    int16_t width, height;   // frame included
    int16_t text_width;      // cells of a text row inside the frame
    int16_t count;           // texts shown
    int16_t selection;
    uint16_t* saved;         // the cells under the window
    const char* const* list;
};

// Saves the cells under the window and draws it with the first text selected; false when
// there is nothing to show (the corner off the screen, no text or only empty texts).
bool popup_open(PopupWindow& window, int16_t row, int16_t column, const char* const* list);
// Reads and handles one key: 0 to go on, 1 after Enter, -1 after Escape.
int32_t popup_key(PopupWindow& window);
// Puts the saved cells back and releases them.
void popup_close(PopupWindow& window);

uint16_t GET_CELL(uint16_t segment, uint16_t offset);
void PUT_CELL(uint16_t segment, uint16_t offset, uint16_t cell);
