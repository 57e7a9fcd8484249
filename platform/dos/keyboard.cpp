// Keys through DOS, so that a redirected standard input is read the same way.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

bool key_ready() {
    Regs regs = regs_for(0x0b00);
    int21(regs);
    return uint8_t(regs.eax) != 0;
}

uint8_t key_read() {
    Regs regs = regs_for(0x0700);
    int21(regs);
    return uint8_t(regs.eax);
}

bool input_exhausted() {
    Regs regs = regs_for(0x4400);
    regs.ebx = 0;
    if (!int21(regs) || (regs.edx & 0x80)) return false;  // a device never runs dry
    regs = regs_for(0x4406);
    regs.ebx = 0;
    if (!int21(regs)) return false;
    return uint8_t(regs.eax) == 0;
}

}  // namespace platform
