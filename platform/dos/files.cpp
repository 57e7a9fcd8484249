// Text-mode read streams over DOS handles (21h/3Dh, 3Fh, 3Eh), decoded by the shared text
// stream.
#include "base/heap.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"
#include "platform/text_stream.h"

// Reads a file in 128-byte blocks through a DOS handle and leaves the decoding to the shared text
// stream. stream_open allocates the object and registers read_block as the source of bytes. The
// stream then belongs to the caller until stream_close gives back the handle and the memory.
struct platform::Stream : platform::TextStream {
    uint16_t handle;
    uint8_t buffer[128];
};

namespace platform {

using namespace dos;

namespace {

// The bytes stay in the stream's own buffer, so the next read overwrites them. Returns -1 when DOS
// reports an error and 0 at the end of the file.
int read_block(TextStream& text, const uint8_t*& bytes) {
    Stream& stream = static_cast<Stream&>(text);
    if (!call(0x21, 0x3f00, stream.handle, sizeof(stream.buffer), offset_of(stream.buffer))) return -1;
    bytes = stream.buffer;
    return ax();
}

}  // namespace

Stream* stream_open(const char* path) {
    Stream* stream = static_cast<Stream*>(heap_alloc(sizeof(Stream)));
    if (!stream) {
        set_error_number(8);
        return nullptr;
    }
    if (!call(0x21, 0x3d00, 0, 0, offset_of(path))) {
        set_dos_error(ax());
        heap_free(stream);
        return nullptr;
    }
    stream->handle = ax();
    // A character device (NUL, PRN, LPT1) is no file: its reads never end or never come.
    if (call(0x21, 0x4400, stream->handle) && (dx() & 0x80)) {
        call(0x21, 0x3e00, stream->handle);
        heap_free(stream);
        set_error_number(5);
        return nullptr;
    }
    text_stream_start(*stream, read_block);
    return stream;
}

int stream_get(Stream* stream) { return text_stream_get(*stream); }
bool stream_at_end(Stream* stream) { return stream->state == TextStream::ended; }
bool stream_failed(Stream* stream) { return stream->state == TextStream::failed; }

void stream_close(Stream* stream) {
    if (!stream) return;
    call(0x21, 0x3e00, stream->handle);
    heap_free(stream);
}

}  // namespace platform
