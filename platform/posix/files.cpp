// Text-mode read streams over POSIX files: CR LF arrives as LF, Ctrl-Z ends the file, and the
// text is UTF-8, handed out as code page 437.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/posix/host.h"

namespace platform {

struct Stream {
    int fd = -1;
    uint8_t buffer[4096];
    size_t length = 0;
    size_t position = 0;
    bool at_end = false;
    bool failed = false;
};

namespace {

// The next raw byte, -1 at the end or on an error.
int raw_byte(Stream* stream) {
    if (stream->position >= stream->length) {
        if (stream->at_end || stream->failed) return -1;
        ssize_t got;
        do got = read(stream->fd, stream->buffer, sizeof stream->buffer);
        while (got < 0 && errno == EINTR);
        if (got < 0) {
            stream->failed = true;
            set_error_number(host::dos_error(errno));
            return -1;
        }
        if (got == 0) {
            stream->at_end = true;
            return -1;
        }
        stream->length = static_cast<size_t>(got);
        stream->position = 0;
    }
    return stream->buffer[stream->position++];
}

}  // namespace

Stream* stream_open(const char* path) {
    std::string host_name;
    int error = 0;
    if (!host::host_path(path, host_name, error)) {
        set_error_number(error);
        return nullptr;
    }
    // Only plain files: DOS opens no directory, and a device or a pipe (/dev/zero, a FIFO
    // without a writer) would stall the shell on a line that never ends.
    struct stat info;
    if (stat(host_name.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        set_error_number(5);
        return nullptr;
    }
    int fd = open(host_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        set_error_number(host::dos_error(errno));
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Stream* stream = new Stream;
    stream->fd = fd;
    return stream;
}

namespace {

// The rest of a UTF-8 character whose lead byte has been read.  A byte that cannot continue
// it is put back, so a line feed after a broken character still ends its line.
int utf8_character(Stream* stream, int lead) {
    uint8_t bytes[4] = {static_cast<uint8_t>(lead)};
    size_t length = 1;
    for (;;) {
        uint32_t codepoint = 0;
        size_t used = cp437::decode_utf8(bytes, length, codepoint);
        if (used == length) {
            int byte = cp437::line_byte(codepoint);
            return byte < 0 ? stream_refused : byte;
        }
        if (used != 0 || length == sizeof bytes) return stream_refused;
        int next = raw_byte(stream);
        if (next < 0) return stream_refused;
        if ((next & 0xC0) != 0x80) {
            --stream->position;
            return stream_refused;
        }
        bytes[length++] = static_cast<uint8_t>(next);
    }
}

}  // namespace

int stream_get(Stream* stream) {
    int byte = raw_byte(stream);
    if (byte < 0) return byte;
    if (byte == 0x1A) {
        stream->at_end = true;
        stream->position = stream->length;
        return -1;
    }
    if (byte == '\r') {
        int next = raw_byte(stream);
        if (next == '\n') return '\n';
        if (next >= 0) --stream->position;  // a lone CR stays; the byte after it is read again
        return byte;
    }
    if (byte == '\n' || byte == '\t') return byte;
    if (byte >= 0x80) return utf8_character(stream, byte);
    return byte < 0x20 || byte == 0x7F ? stream_refused : byte;
}

bool stream_at_end(Stream* stream) { return stream->at_end; }
bool stream_failed(Stream* stream) { return stream->failed; }

void stream_close(Stream* stream) {
    if (!stream) return;
    close(stream->fd);
    delete stream;
}

}  // namespace platform
