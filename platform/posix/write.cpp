// Text files written a line at a time, in UTF-8 as the host's command files are read.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix/host.h"

namespace platform {

namespace {

bool host_file(const char* path, std::string& result) {
    int error = 0;
    if (host::host_path(path, result, error)) return true;
    set_error_number(error);
    return false;
}

// The line in UTF-8 with its line end; Tab stays a Tab, as a command file holds it.
std::string encoded_line(const char* line) {
    std::string bytes;
    for (const char* c = line; *c; ++c)
        bytes += *c == '\t' ? std::string(1, '\t') : host::to_utf8(c, 1, host::Controls::as_glyphs);
    bytes += '\n';
    return bytes;
}

bool failed() {
    set_error_number(host::dos_error(errno));
    return false;
}

bool write_all(int descriptor, const std::string& bytes) {
    // One write: with O_APPEND the system puts it at the end whole.
    ssize_t written = write(descriptor, bytes.data(), bytes.size());
    return written == static_cast<ssize_t>(bytes.size()) || failed();
}

}  // namespace

bool file_append_line(const char* path, const char* line) {
    std::string file;
    if (!host_file(path, file)) return false;
    int descriptor = open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (descriptor < 0) return failed();
    bool written = write_all(descriptor, encoded_line(line));
    return close(descriptor) == 0 && written;
}

int32_t file_create(const char* path) {
    std::string file;
    if (!host_file(path, file)) return -1;
    int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (descriptor < 0) failed();
    return descriptor;
}

bool file_write_line(int32_t handle, const char* line) { return write_all(handle, encoded_line(line)); }

bool file_close(int32_t handle) { return close(handle) == 0 || failed(); }

bool file_rename(const char* from, const char* to) {
    std::string source, target;
    if (!host_file(from, source) || !host_file(to, target)) return false;
    return std::rename(source.c_str(), target.c_str()) == 0 || failed();
}

bool file_delete(const char* path) {
    std::string file;
    if (!host_file(path, file)) return false;
    return unlink(file.c_str()) == 0 || failed();
}

}  // namespace platform
