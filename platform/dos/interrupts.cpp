// The shared register block and the calls made through it.
#include "platform/dos/dos.h"

namespace dos {

Regs io;

void load(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    io.eax = ax;
    io.ebx = bx;
    io.ecx = cx;
    io.edx = dx;
    io.esi = io.edi = 0;
    io.es = data_segment();
}

bool issue(uint8_t vector) {
    dos_int86(&io, vector);
    return !(io.flags & carry_flag);
}

bool call(uint8_t vector, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    load(ax, bx, cx, dx);
    return issue(vector);
}

}  // namespace dos
