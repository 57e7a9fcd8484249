// Drives and directories.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

bool change_directory(const char* path) { return call(0x21, 0x3b00, 0, 0, offset_of(path)); }

void select_drive(uint8_t drive_number) { call(0x21, 0x0e00, 0, 0, drive_number); }

// Counts from 0 for A:, the numbering select_drive takes.
uint8_t current_drive() {
    call(0x21, 0x1900);
    return uint8_t(ax());
}

bool current_directory(char* buffer, size_t capacity) {
    char path[64];
    load(0x4700, 0, 0, 0);  // DL = 0: the current drive
    // Set after load, which clears SI. DOS writes the path here without drive or leading
    // backslash, so the root comes back empty and gives just the three-character prefix.
    io.esi = offset_of(path);
    if (!issue(0x21)) return false;
    size_t length = 3;
    if (capacity < length + 1) return false;
    buffer[0] = char('A' + current_drive());
    buffer[1] = ':';
    buffer[2] = '\\';
    for (const char* c = path; *c; ++c) {
        // Keeps a byte for the final zero: C:\DOS needs a capacity of 7.
        if (length + 1 >= capacity) return false;
        buffer[length++] = *c;
    }
    buffer[length] = 0;
    return true;
}

}  // namespace platform

namespace platform {

// DOS keeps no home directory of a user's.
bool user_home_directory(char*, size_t) { return false; }

}  // namespace platform
