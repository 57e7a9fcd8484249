// Drives and the current directory: only drive C: exists.
#include <unistd.h>

#include <climits>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/host.h"

namespace platform {

namespace {
constexpr uint8_t kDriveC = 2;
}

bool change_directory(const char* path) {
    if (!*path) return false;
    std::string target;
    int error = 0;
    if (!host::host_path(path, target, error)) return false;
    return chdir(target.c_str()) == 0;
}

// Every other letter names no drive, and DOS keeps the current one.
void select_drive(uint8_t) {}

uint8_t current_drive() { return kDriveC; }

bool current_directory(char* buffer, size_t capacity) {
    char path[PATH_MAX];
    if (!getcwd(path, sizeof path)) return false;
    std::string dos = host::dos_path(path);
    if (dos.size() + 1 > capacity) return false;
    std::memcpy(buffer, dos.c_str(), dos.size() + 1);
    return true;
}

}  // namespace platform
