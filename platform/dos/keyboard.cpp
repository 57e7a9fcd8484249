// Keys through DOS, so that a redirected standard input is read the same way.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

bool key_ready() {
    check_stack();
    call(0x21, 0x0b00);
    return uint8_t(ax()) != 0;
}

uint8_t key_read() {
    call(0x21, 0x0700);
    return uint8_t(ax());
}

bool input_exhausted() {
    if (!call(0x21, 0x4400, 0) || (dx() & 0x80)) return false;  // a device never runs dry
    return call(0x21, 0x4406, 0) && uint8_t(ax()) == 0;
}

}  // namespace platform
