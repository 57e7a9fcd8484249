/*
 * Shows a framed list window over the text screen, lets the arrow keys move a highlight in it, and
 * hands the entry chosen from the history to the line editor. popup_open saves the cells it is
 * about to cover and draws the frame and rows, popup_key handles one key at a time, and
 * popup_close puts the saved cells back and frees them; popup runs the three in that order. The
 * PopupWindow carries the state between the calls. RECALL builds on this: it leaves a copy of the
 * chosen entry in recall_selection, which it owns and replaces on its next run.
 */
#include "input/recall.h"

#include "base/heap.h"
#include "base/text.h"
#include "core/display.h"
#include "core/messages.h"
#include "input/acquisition.h"
#include "input/editor.h"
#include "input/history.h"
#include "platform/platform.h"

namespace {

// Screen memory has rows of the PC's 80 cells, whatever the screen's width.
constexpr int kMemoryColumns = 80;

// In a text attribute the high four bits are the background and the low four the foreground, so
// 1Eh is yellow on blue.
constexpr uint8_t kFrameAttribute = 0x1E;
constexpr uint8_t kTextAttribute = 0x17;
constexpr uint8_t kHighlightAttribute = 0x70;

constexpr uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr uint8_t kHorizontal = 0xCD, kVertical = 0xBA;

// Each cell takes two bytes, hence 160 per row: row 1, column 9 lies 160 + 18 = 178 bytes past
// screen_offset.
uint16_t cell_offset(int row, int column) {
    return static_cast<uint16_t>(screen_offset + row * 160 + column * 2);
}

// The attribute goes in the high byte: 'A' (41h) with 17h gives 1741h.
uint16_t make_cell(uint8_t character, uint8_t attribute) {
    return static_cast<uint16_t>(attribute << 8 | character);
}

void put(int row, int column, uint8_t character, uint8_t attribute) {
    PUT_CELL(screen_segment, cell_offset(row, column), make_cell(character, attribute));
}

// One text row inside the frame: the text cut at the window's width, blanks behind it.
void draw_text(const PopupWindow& window, int index, uint8_t attribute) {
    const char* text = window.list[index];
    int row = window.top + 1 + index;
    for (int x = 0; x < window.text_width; ++x) {
        uint8_t character = ' ';
        // The pointer stops at the terminating zero, so the remaining columns stay blank and
        // overwrite whatever was there.
        if (*text) character = static_cast<uint8_t>(*text++);
        put(row, window.left + 1 + x, character, attribute);
    }
}

// Selection moves by extended key; every key not listed is ignored.
enum class Move : uint8_t { first, previous, last, next };

struct PopupKey {
    uint8_t scan;
    Move move;
};

// Scan codes of Home, Up, End and Down.
constexpr PopupKey kPopupKeys[] = {
    {71, Move::first}, {72, Move::previous}, {79, Move::last}, {80, Move::next},
};

// Up and Down wrap around: with 3 entries, previous from 0 gives 2 and next from 2 gives 0. The
// count must be at least 1.
int chosen_after(Move move, int selection, int count) {
    switch (move) {
    case Move::first: return 0;
    case Move::previous: return selection == 0 ? count - 1 : selection - 1;
    case Move::last: return count - 1;
    case Move::next: return selection == count - 1 ? 0 : selection + 1;
    }
    return selection;
}

[[noreturn]] void popup_failure(const char* text) {
    platform::write_stdout(text);
    platform::exit_program(255);
}

}  // namespace

uint16_t GET_CELL(uint16_t segment, uint16_t offset) { return platform::screen_get_cell(segment, offset); }

void PUT_CELL(uint16_t segment, uint16_t offset, uint16_t cell) { platform::screen_put_cell(segment, offset, cell); }

// Row and column count from 1. False means nothing was drawn or allocated, so popup_close must not
// follow. The window keeps the list pointer, not a copy, so the list must outlive the window.
bool popup_open(PopupWindow& window, int16_t row, int16_t column, const char* const* list) {
    int r0 = row - 1;
    int c0 = column - 1;
    if (r0 < 0 || c0 < 0) return false;

    int n = 0;
    int w = 0;
    for (const char* const* entry = list; *entry; ++entry) {
        ++n;
        int length = static_cast<int>(text_length(*entry));
        if (length > w) w = length;
    }
    if (w == 0 || n == 0) return false;

    const platform::ScreenSize size = platform::screen_size();
    const int columns = size.columns < kMemoryColumns ? size.columns : kMemoryColumns, rows = size.rows;
    int width = w + 2;
    int height = n + 2;
    // The frame takes two columns of what is left: at column 10 of 80, c0 is 9, so an 81-character
    // entry has its width cut from 83 to 71, with 69 for text.
    if (width > columns - c0) {
        width = columns - c0;
        w = width - 2;
    }
    // Entries that do not fit below are dropped from n, so the highlight cannot reach them either.
    if (height > rows - r0) {
        height = rows - r0;
        n = height - 2;
    }
    // Has to come before the cell count, where a negative size would turn into a huge unsigned
    // one.
    if (width < 3 || height < 3) popup_failure("\n*** popup function: invalid row or col argument ***\n");

    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint16_t* saved = static_cast<uint16_t*>(heap_alloc(cells * 2));
    if (!saved) popup_failure("\n*** popup function: out of memory ***\n");
    for (size_t i = 0; i < cells; ++i) saved[i] = 0;

    window = PopupWindow{static_cast<int16_t>(r0), static_cast<int16_t>(c0), static_cast<int16_t>(width),
                         static_cast<int16_t>(height), static_cast<int16_t>(w), static_cast<int16_t>(n), 0, saved,
                         list};
    // The screen is read before the frame is drawn, or closing would restore the frame itself.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) saved[y * width + x] = GET_CELL(screen_segment, cell_offset(r0 + y, c0 + x));

    const int bottom = r0 + height - 1;
    const int right = c0 + width - 1;
    put(r0, c0, kTopLeft, kFrameAttribute);
    put(r0, right, kTopRight, kFrameAttribute);
    put(bottom, c0, kBottomLeft, kFrameAttribute);
    put(bottom, right, kBottomRight, kFrameAttribute);
    for (int x = 1; x <= width - 2; ++x) {
        put(r0, c0 + x, kHorizontal, kFrameAttribute);
        put(bottom, c0 + x, kHorizontal, kFrameAttribute);
    }
    for (int y = 1; y <= height - 2; ++y) {
        put(r0 + y, c0, kVertical, kFrameAttribute);
        put(r0 + y, right, kVertical, kFrameAttribute);
    }
    for (int i = 0; i < n; ++i) draw_text(window, i, i == 0 ? kHighlightAttribute : kTextAttribute);
    return true;
}

namespace {

// Keys redirected from a file may end while the window is up: the shell then ends as EXIT
// does, and the screen under the window comes back first.
uint8_t popup_wait(PopupWindow& window) {
    if (platform::input_exhausted()) {
        popup_close(window);
        close_session();
    }
    return wait_for_key();
}

}  // namespace

// Returns 1 for Enter, -1 to cancel and 0 to go on, with the highlight already moved if the key
// asked for it.
int32_t popup_key(PopupWindow& window) {
    uint8_t key = popup_wait(window);
    if (key == 13) return 1;
    if (key == 27) return -1;
    if (key != 0) return 0;
    uint8_t scan = popup_wait(window);
    // Ctrl-C and Ctrl-Break leave the window as Escape does.
    if (scan == platform::key_discard_line) return -1;
    for (const PopupKey& entry : kPopupKeys) {
        if (entry.scan != scan) continue;
        int chosen = chosen_after(entry.move, window.selection, window.count);
        // Only the two rows concerned are rewritten.
        draw_text(window, window.selection, kTextAttribute);
        // Drawn after the old row: in a list of one entry both are the same row, which must end up
        // highlighted.
        draw_text(window, chosen, kHighlightAttribute);
        window.selection = static_cast<int16_t>(chosen);
        break;
    }
    return 0;
}

// Call once for each successful popup_open; the saved cells are gone afterwards.
void popup_close(PopupWindow& window) {
    for (int y = 0; y < window.height; ++y)
        for (int x = 0; x < window.width; ++x)
            PUT_CELL(screen_segment, cell_offset(window.top + y, window.left + x), window.saved[y * window.width + x]);
    heap_free(window.saved);
    window.saved = nullptr;
}

// The index chosen, from 0, or -1 both when cancelled and when no window could be opened.
int32_t popup(int16_t row, int16_t column, const char* const* list) {
    PopupWindow window;
    if (!popup_open(window, row, column, list)) return -1;
    int32_t outcome;
    do outcome = popup_key(window);
    while (outcome == 0);
    popup_close(window);
    return outcome < 0 ? -1 : window.selection;
}

// The result is "" when nothing was chosen, otherwise a pointer into the history's own slots, so a
// caller that keeps it must copy it.
const char* RECALL_LIST() {
    if (!command_history.slots[0]) return "";
    // A screen without room for a 3 by 3 window at row 2, column 10 shows none.
    const platform::ScreenSize size = platform::screen_size();
    // At row 2, column 10, 12 columns and 4 rows leave exactly 3 by 3; anything smaller would make
    // popup_open end the program.
    if (size.columns < 12 || size.rows < 4) return "";
    const char* list[kHistorySlots + 1];
    int count = 0;
    while (count < kHistorySlots && command_history.slots[count]) {
        list[count] = command_history.slots[count];
        ++count;
    }
    list[count] = nullptr;
    int32_t chosen = popup(2, 10, list);
    if (chosen < 0) return "";
    return list[chosen];
}

int32_t RECALL(const char*) {
    if (cmdfile_active) return 1;
    // The newest entry is the line that asked for RECALL.
    UNSAVE_CMD();
    heap_free(recall_selection);
    recall_selection = nullptr;
    // A window nobody sees, whose keys still act, would choose blind.
    if (!platform::console_moves_cursor()) {
        report<HostMsg::NOCURSOR>();
        return -1;
    }
    const char* chosen = RECALL_LIST();
    if (!*chosen) return -1;
    // Copied because storing later lines shifts the slots and eventually frees the entry.
    recall_selection = checked_text(chosen, "RECALL");
    return 1;
}
