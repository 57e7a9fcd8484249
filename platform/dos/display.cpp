// The BIOS display facts, DESQview's installation check, shadow buffer and API, and the
// cells of text screen memory.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

uint16_t bios_equipment_list() {
    call(0x11, 0);
    return ax();
}

DesqviewReply desqview_check() {
    call(0x21, 0x2b01, 0, 0x4445, 0x5351);
    return DesqviewReply{uint8_t(ax()), bx()};
}

uint16_t video_buffer_segment(uint16_t segment) {
    load(0xfe00);
    io.es = segment;
    issue(0x10);
    return io.es;
}

void desqview_interrupt(uint16_t function) { call(0x15, function); }

uint16_t screen_get_cell(uint16_t segment, uint16_t offset) { return far_read16(segment, offset); }

void screen_put_cell(uint16_t segment, uint16_t offset, uint16_t cell) { far_write16(segment, offset, cell); }

}  // namespace platform
