// The BIOS display facts, DESQview's installation check, shadow buffer and API, and the
// cells of text screen memory.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

uint16_t bios_equipment_list() {
    Regs regs = regs_for(0);
    interrupt(0x11, regs);
    return uint16_t(regs.eax);
}

DesqviewReply desqview_check() {
    Regs regs = regs_for(0x2b01);
    regs.ecx = 0x4445;
    regs.edx = 0x5351;
    int21(regs);
    return DesqviewReply{uint8_t(regs.eax), uint16_t(regs.ebx)};
}

uint16_t video_buffer_segment(uint16_t segment) {
    Regs regs = regs_for(0xfe00);
    regs.es = segment;
    regs.edi = 0;
    interrupt(0x10, regs);
    return regs.es;
}

void desqview_interrupt(uint16_t function) {
    Regs regs = regs_for(function);
    interrupt(0x15, regs);
}

uint16_t screen_get_cell(uint16_t segment, uint16_t offset) { return far_read16(segment, offset); }

void screen_put_cell(uint16_t segment, uint16_t offset, uint16_t cell) { far_write16(segment, offset, cell); }

}  // namespace platform
