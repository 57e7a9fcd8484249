// Text-mode read streams over DOS handles: CR LF arrives as LF, a lone CR is passed
// through, Ctrl-Z ends the file.
#include "base/heap.h"
#include "platform/dos/dos.h"
#include "platform/platform.h"

struct platform::Stream {
    uint16_t handle;
    uint16_t position;
    uint16_t count;
    int16_t held;  // a byte read ahead behind a CR, or -1
    bool at_end;
    bool failed;
    uint8_t buffer[128];
};

namespace platform {

using namespace dos;

namespace {

int next_raw(Stream* stream) {
    if (stream->held >= 0) {
        int byte = stream->held;
        stream->held = -1;
        return byte;
    }
    if (stream->position == stream->count) {
        if (!call(0x21, 0x3f00, stream->handle, sizeof(stream->buffer), offset_of(stream->buffer))) {
            stream->failed = true;
            return -1;
        }
        stream->position = 0;
        stream->count = ax();
        if (stream->count == 0) {
            stream->at_end = true;
            return -1;
        }
    }
    return stream->buffer[stream->position++];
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
    stream->position = stream->count = 0;
    stream->held = -1;
    stream->at_end = stream->failed = false;
    return stream;
}

int stream_get(Stream* stream) {
    if (stream->at_end || stream->failed) return -1;
    int byte = next_raw(stream);
    if (byte == 0x1a) {
        stream->at_end = true;
        return -1;
    }
    if (byte == '\r') {
        int next = next_raw(stream);
        if (next == '\n') return '\n';
        if (next >= 0) stream->held = int16_t(next);
    }
    return byte;
}

bool stream_at_end(Stream* stream) { return stream->at_end; }
bool stream_failed(Stream* stream) { return stream->failed; }

void stream_close(Stream* stream) {
    if (!stream) return;
    call(0x21, 0x3e00, stream->handle);
    heap_free(stream);
}

}  // namespace platform
