// Drives and directories.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

bool change_directory(const char* path) {
    Regs regs = regs_for(0x3b00);
    regs.edx = offset_of(path);
    return int21(regs);
}

void select_drive(uint8_t drive_number) {
    Regs regs = regs_for(0x0e00);
    regs.edx = drive_number;
    int21(regs);
}

uint8_t current_drive() {
    Regs regs = regs_for(0x1900);
    int21(regs);
    return uint8_t(regs.eax);
}

bool current_directory(char* buffer, size_t capacity) {
    char path[64];
    Regs regs = regs_for(0x4700);
    regs.edx = 0;  // the current drive
    regs.esi = offset_of(path);
    if (!int21(regs)) return false;
    size_t length = 3;
    if (capacity < length + 1) return false;
    buffer[0] = char('A' + current_drive());
    buffer[1] = ':';
    buffer[2] = '\\';
    for (const char* c = path; *c; ++c) {
        if (length + 1 >= capacity) return false;
        buffer[length++] = *c;
    }
    buffer[length] = 0;
    return true;
}

}  // namespace platform
