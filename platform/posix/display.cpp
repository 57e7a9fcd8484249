// The display as the BIOS and DESQview would report it, and the screen cells the pop-up
// reads and writes: the model's, drawn onto the terminal at once.
#include <map>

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

namespace {

// The looks of the cells the pop-up draws over, by their place in PC screen memory: the pop-up
// saves and puts back PC cells only, and a cell put back with the very value it had gets its
// look again (a program's wide characters and colours).
struct Covered {
    uint16_t cell;
    CellLook look;
};
std::map<uint16_t, Covered> covered;

}  // namespace

void screen_put_cell(uint16_t, uint16_t offset, uint16_t cell) {
    // PC screen memory has 80 columns whatever the window's width; a cell outside the window
    // is neither kept nor drawn, where the terminal would put it on its edge.
    int row = offset / 2 / ScreenModel::kColumns, column = offset / 2 % ScreenModel::kColumns;
    ScreenModel& model = host::screen();
    if (row >= model.rows() || column >= model.columns()) return;
    auto hidden = covered.find(offset);
    if (hidden != covered.end() && hidden->second.cell == cell) {
        model.set_cell(row, column, cell, hidden->second.look);
        covered.erase(hidden);
    } else {
        // Drawn over again (the highlight moving), the look kept is still the one below.
        if (const CellLook* look = model.look(row, column)) covered[offset] = Covered{model.cell(row, column), *look};
        model.set_cell(row, column, cell);
    }
    if (!host::terminal_controls()) return;
    // Drawn with the cursor saved and restored, rendition included; the neighbours too, so
    // that a wide character the cell cuts or completes shows as the model has it.
    uint8_t before = host::terminal_attribute();
    host::emit("\x1b" "7", 2);
    host::draw_cells(row, column > 0 ? column - 1 : 0, column + 1 < model.columns() ? column + 1 : column);
    host::emit("\x1b" "8", 2);
    host::use_attribute(before);
}

}  // namespace platform
