// Keys through DOS, so that a redirected standard input is read the same way.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

namespace {

// Standard input is a file rather than a device.
bool input_is_file() { return call(0x21, 0x4400, 0) && !(dx() & 0x80); }

// A key file ends its lines with CR LF, and the line feed after a carriage return is no key:
// after a CR read from a file the next byte is looked at through the handle (no request for
// a key, which a program watching them would count) and passed over when it is a LF, else
// the file goes back to it.  The keyboard is never read ahead, since that waits.
void pass_over_line_feed() {
    static char next[1];
    if (!input_is_file() || !call(0x21, 0x3f00, 0, 1, offset_of(next)) || ax() != 1) return;
    if (next[0] != '\n') call(0x21, 0x4201, 0, 0xffff, 0xffff);  // back by one byte
}

}  // namespace

bool key_ready() {
    check_stack();
    call(0x21, 0x0b00);
    return uint8_t(ax()) != 0;
}

uint8_t key_read() {
    call(0x21, 0x0700);
    uint8_t key = uint8_t(ax());
    if (key == '\r') pass_over_line_feed();
    return key;
}

bool input_exhausted() {
    if (!input_is_file()) return false;  // a device never runs dry
    return call(0x21, 0x4406, 0) && uint8_t(ax()) == 0;
}

}  // namespace platform
