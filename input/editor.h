// The interactive line editor and its prompt/edit/history cycle.
#pragma once

#include <cstdint>

#include "base/limits.h"
#include "base/text.h"

extern TextBuf<kLineSize> recall_text;  // the history entry last put into the line by Up or Down
extern char* recall_selection;   // chosen with RECALL; the next keyboard line starts with it
extern int16_t insert_mode;

// Returns with an entered line of at least one character in buffer.
void READ_KEYBOARD(char* buffer, int16_t size);

// 0 when the line is complete; 1 after Up or Down (the buffer then holds "H" or "P").
int32_t EDIT_LINE(const char* prompt, char* buffer, int32_t limit, int32_t preload);

void KEY_IDLE();

// A check an entered line passes before it runs; false when the line is not to run on this
// Enter.  Asked again with say_why, it reports why below the line; the line is then shown
// again for editing, and an Enter right after runs it (after any other key it is checked
// again).  None by default.
using LineCheck = bool (*)(const char* line, bool say_why);
void set_line_check(LineCheck check);

// The next key byte (an extended key is 0, then its scan code), giving up the time slice
// while none is waiting.  Redirected input that has run dry ends the program as EXIT does.
uint8_t wait_for_key();

// Editor state back to its start values (start-up and tests); a pending selection is
// forgotten, not released.
void reset_editor();
