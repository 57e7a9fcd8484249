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

int next_byte(void* stream) { return raw_byte(static_cast<Stream*>(stream)); }
void unread_byte(void* stream) { --static_cast<Stream*>(stream)->position; }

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
    if (byte >= 0x80) {
        int character = cp437::read_line_character(static_cast<uint8_t>(byte), cp437::ByteReader{next_byte, unread_byte, stream});
        return character < 0 ? stream_refused : character;
    }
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
