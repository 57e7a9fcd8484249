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

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;

constexpr uint8_t kFrameAttribute = 0x1E;
constexpr uint8_t kTextAttribute = 0x17;
constexpr uint8_t kHighlightAttribute = 0x70;

constexpr uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC;
constexpr uint8_t kHorizontal = 0xCD, kVertical = 0xBA;

uint16_t cell_offset(int row, int column) {
    return static_cast<uint16_t>(screen_offset + row * 160 + column * 2);
}

uint16_t make_cell(uint8_t character, uint8_t attribute) {
    return static_cast<uint16_t>(attribute << 8 | character);
}

void put(int row, int column, uint8_t character, uint8_t attribute) {
    PUT_CELL(screen_segment, cell_offset(row, column), make_cell(character, attribute));
}

struct Window {
    int top, left;  // 0-based screen row and column of the frame's corner
    int width;      // text cells on a row, inside the frame
    const char* const* list;
};

// One text row inside the frame: the text cut at the window's width, blanks behind it.
void draw_text(const Window& window, int index, uint8_t attribute) {
    const char* text = window.list[index];
    int row = window.top + 1 + index;
    for (int x = 0; x < window.width; ++x) {
        uint8_t character = ' ';
        if (*text) character = static_cast<uint8_t>(*text++);
        put(row, window.left + 1 + x, character, attribute);
    }
}

[[noreturn]] void popup_failure(const char* text) {
    platform::write_stdout(text);
    platform::exit_program(255);
}

}  // namespace

uint16_t GET_CELL(uint16_t segment, uint16_t offset) { return platform::screen_get_cell(segment, offset); }

void PUT_CELL(uint16_t segment, uint16_t offset, uint16_t cell) { platform::screen_put_cell(segment, offset, cell); }

int32_t popup(int16_t row, int16_t column, const char* const* list) {
    int r0 = row - 1;
    int c0 = column - 1;
    if (r0 < 0 || c0 < 0) return -1;

    int n = 0;
    int w = 0;
    for (const char* const* entry = list; *entry; ++entry) {
        ++n;
        int length = static_cast<int>(text_length(*entry));
        if (length > w) w = length;
    }
    if (w == 0 || n == 0) return -1;

    int width = w + 2;
    int height = n + 2;
    if (width > kScreenColumns - c0) {
        width = kScreenColumns - c0;
        w = width - 2;
    }
    if (height > kScreenRows - r0) {
        height = kScreenRows - r0;
        n = height - 2;
    }
    if (width < 3 || height < 3) popup_failure("\n*** popup function: invalid row or col argument ***\n");

    const size_t cells = static_cast<size_t>(width) * static_cast<size_t>(height);
    uint16_t* saved = static_cast<uint16_t*>(heap_alloc(cells * 2));
    if (!saved) popup_failure("\n*** popup function: out of memory ***\n");
    for (size_t i = 0; i < cells; ++i) saved[i] = 0;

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

    const Window window{r0, c0, w, list};
    for (int i = 0; i < n; ++i) draw_text(window, i, i == 0 ? kHighlightAttribute : kTextAttribute);

    int selection = 0;
    bool cancelled = false;
    for (;;) {
        uint8_t key = wait_for_key();
        if (key == 13) break;
        if (key == 27) {
            cancelled = true;
            break;
        }
        if (key != 0) continue;
        int chosen = selection;
        switch (wait_for_key()) {
        case 71: chosen = 0; break;
        case 72: chosen = selection == 0 ? n - 1 : selection - 1; break;
        case 79: chosen = n - 1; break;
        case 80: chosen = selection == n - 1 ? 0 : selection + 1; break;
        default: continue;
        }
        draw_text(window, selection, kTextAttribute);
        draw_text(window, chosen, kHighlightAttribute);
        selection = chosen;
    }

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) PUT_CELL(screen_segment, cell_offset(r0 + y, c0 + x), saved[y * width + x]);
    heap_free(saved);
    return cancelled ? -1 : selection;
}

const char* RECALL_LIST() {
    if (!command_history.slots[0]) return "";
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
    const char* chosen = RECALL_LIST();
    if (!*chosen) return -1;
    recall_selection = checked_text(chosen, "RECALL");
    return 1;
}
