// Text-mode read streams over POSIX files, decoded by the shared text stream; the text is
// UTF-8, handed out as code page 437.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/posix/host.h"
#include "platform/text_stream.h"

namespace platform {

struct Stream : TextStream {
    int fd = -1;
    uint8_t buffer[4096];
};

namespace {

int read_block(TextStream& text, const uint8_t*& bytes) {
    Stream& stream = static_cast<Stream&>(text);
    ssize_t got;
    do got = read(stream.fd, stream.buffer, sizeof stream.buffer);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        set_error_number(host::dos_error(errno));
        return -1;
    }
    bytes = stream.buffer;
    return static_cast<int>(got);
}

}  // namespace

Stream* stream_open(const char* path) {
    std::string host_name;
    int error = 0;
    if (!host::host_path(path, host_name, error)) {
        set_error_number(error);
        return nullptr;
    }
    // Opened without waiting (a FIFO without a writer would hold the open), then only a
    // plain file is kept: DOS opens no directory, and a device or a pipe (/dev/zero, a FIFO)
    // would stall the shell on a line that never ends.  What is checked is what was opened.
    int fd = open(host_name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        set_error_number(host::dos_error(errno));
        return nullptr;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        set_error_number(5);
        return nullptr;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    Stream* stream = new Stream;
    stream->fd = fd;
    text_stream_start(*stream, read_block);
    return stream;
}

namespace {

// A character's continuation bytes as the file holds them.
int next_byte(void* stream) { return text_stream_raw_byte(*static_cast<Stream*>(stream)); }
void unread_byte(void* stream) { text_stream_unread(*static_cast<Stream*>(stream)); }

}  // namespace

int stream_get(Stream* stream) {
    int byte = text_stream_get(*stream);
    if (byte < 0 || byte == '\n' || byte == '\r' || byte == '\t') return byte;  // a lone CR stays
    if (byte >= 0x80) {
        int character = cp437::read_line_character(static_cast<uint8_t>(byte), cp437::ByteReader{next_byte, unread_byte, stream});
        return character < 0 ? stream_refused : character;
    }
    return byte < 0x20 || byte == 0x7F ? stream_refused : byte;
}

bool stream_at_end(Stream* stream) { return stream->state == TextStream::ended; }
bool stream_failed(Stream* stream) { return stream->state == TextStream::failed; }

void stream_close(Stream* stream) {
    if (!stream) return;
    close(stream->fd);
    delete stream;
}

}  // namespace platform
