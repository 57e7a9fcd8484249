// RECALL: the history in a framed pop-up window drawn straight into screen memory.
#pragma once

#include <cstdint>

int32_t RECALL(const char* text);

// The chosen entry, or the empty text when there was nothing to show or the user cancelled.
const char* RECALL_LIST();

// The 0-based index of the chosen text, or -1.  list ends with a null reference.
int32_t popup(int16_t row, int16_t column, const char* const* list);

uint16_t GET_CELL(uint16_t segment, uint16_t offset);
void PUT_CELL(uint16_t segment, uint16_t offset, uint16_t cell);
