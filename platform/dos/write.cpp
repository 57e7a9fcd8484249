// Text files written a line at a time over DOS handles (21h/3Ch, 3Dh, 40h, 42h, 3Eh, 41h,
// 56h).
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

namespace {

// The line and CR LF, written in one call.
bool write_line(uint16_t handle, const char* line) {
    char bytes[88];
    uint16_t length = 0;
    for (; line[length]; ++length) {
        if (length + 3u > sizeof bytes) return false;
        bytes[length] = line[length];
    }
    bytes[length++] = 13;
    bytes[length++] = 10;
    if (!call(0x21, 0x4000, handle, length, offset_of(bytes))) {
        set_dos_error(ax());
        return false;
    }
    return ax() == length;
}

}  // namespace

bool file_append_line(const char* path, const char* line) {
    // Extended open (6Ch): opened when it exists, created when not, in one call; write
    // access, sharing denied to none, as other windows of a multitasker append too.
    load(0x6c00, 0x41, 0, 0x11);
    io.esi = offset_of(path);
    if (!issue(0x21)) {
        set_dos_error(ax());
        return false;
    }
    uint16_t handle = ax();
    bool written = call(0x21, 0x4202, handle) && write_line(handle, line);
    return call(0x21, 0x3e00, handle) && written;
}

int32_t file_create(const char* path) {
    if (!call(0x21, 0x3c00, 0, 0, offset_of(path))) {
        set_dos_error(ax());
        return -1;
    }
    return ax();
}

bool file_write_line(int32_t handle, const char* line) { return write_line(uint16_t(handle), line); }

bool file_close(int32_t handle) { return call(0x21, 0x3e00, uint16_t(handle)); }

bool file_delete(const char* path) { return call(0x21, 0x4100, 0, 0, offset_of(path)); }

bool file_rename(const char* from, const char* to) {
    file_delete(to);
    load(0x5600, 0, 0, offset_of(from));
    io.edi = offset_of(to);
    if (issue(0x21)) return true;
    set_dos_error(ax());
    return false;
}

}  // namespace platform
