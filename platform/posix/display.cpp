// The display as the BIOS and DESQview would report it, and the screen cells the pop-up
// reads and writes: the model's, drawn onto the terminal at once.
#include "platform/platform.h"
#include "platform/posix/host.h"

namespace platform {

uint16_t bios_equipment_list() {
    // Bits 4-5: initial video mode, 2 = 80x25 colour, 3 = 80x25 monochrome.
    return host::monochrome() ? 0x0030 : 0x0020;
}

DesqviewReply desqview_check() { return DesqviewReply{0xFF, 0}; }

uint16_t video_buffer_segment(uint16_t segment) { return segment; }

void desqview_interrupt(uint16_t) {}

uint16_t screen_get_cell(uint16_t, uint16_t offset) { return host::screen().cell_at_offset(offset); }

void screen_put_cell(uint16_t, uint16_t offset, uint16_t cell) {
    // PC screen memory has 80 columns whatever the window's width; a cell outside the window
    // is neither kept nor drawn, where the terminal would put it on its edge.
    int row = offset / 2 / ScreenModel::kColumns, column = offset / 2 % ScreenModel::kColumns;
    ScreenModel& model = host::screen();
    if (row >= model.rows() || column >= model.columns()) return;
    model.set_cell_at_offset(offset, cell);
    if (!host::terminal_controls()) return;
    // Drawn with the cursor saved and restored, rendition included.
    uint8_t before = host::terminal_attribute();
    host::emit("\x1b" "7", 2);
    host::emit_cursor_position(row, column);
    host::use_attribute(static_cast<uint8_t>(cell >> 8));
    host::emit_glyph(static_cast<uint8_t>(cell & 0xFF));
    host::emit("\x1b" "8", 2);
    host::use_attribute(before);
}

}  // namespace platform
