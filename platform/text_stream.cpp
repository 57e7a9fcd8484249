#include "platform/text_stream.h"

namespace platform {

int text_stream_raw_byte(TextStream& stream) {
    if (stream.next == stream.end) {
        const uint8_t* bytes = nullptr;
        int got = stream.fill(stream, bytes);
        if (got <= 0) {
            stream.state = got < 0 ? TextStream::failed : TextStream::ended;
            return -1;
        }
        stream.next = bytes;
        stream.end = bytes + got;
    }
    return *stream.next++;
}

int text_stream_get(TextStream& stream) {
    if (stream.state != TextStream::reading) return -1;
    int byte = text_stream_raw_byte(stream);
    if (byte == 0x1A) {
        stream.state = TextStream::ended;
        return -1;
    }
    if (byte == '\r') {
        // The byte after a CR lies in the block the last fill handed over, so stepping back
        // over it stays inside that block.
        int following = text_stream_raw_byte(stream);
        if (following == '\n') return '\n';
        if (following >= 0) --stream.next;
    }
    return byte;
}

}  // namespace platform
