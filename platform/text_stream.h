// The text mode of a file read: CR LF arrives as LF, a lone CR passes through, Ctrl-Z ends
// the file.  Each backend brings the raw read (DOS handles, POSIX descriptors, the fake's
// files) as a fill routine; the decoding is this one, byte by byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

struct TextStream {
    // Points bytes at the next block of the file and returns its length: 0 at the end of the
    // file, -1 on a read error.  The block stays valid until the next fill.
    using Fill = int (*)(TextStream& stream, const uint8_t*& bytes);
    enum State : uint8_t { reading, ended, failed };  // ended: by the file's end or a Ctrl-Z

    Fill fill;
    const uint8_t* next;  // the unread part of the last block
    const uint8_t* end;
    State state;
};

// A stream at the start of its file; the backend's own part is its own to set.
inline void text_stream_start(TextStream& stream, TextStream::Fill fill) {
    stream.fill = fill;
    stream.next = stream.end = nullptr;
    stream.state = TextStream::reading;
}

// The next byte as text mode gives it, or -1 once the file has ended or a read has failed;
// after either, the fill is not called again.
int text_stream_get(TextStream& stream);

// For a backend that decodes characters of several bytes: the next byte as the file holds
// it, or -1; text_stream_unread hands back the byte just read, which lies in the block the
// last fill handed over.
int text_stream_raw_byte(TextStream& stream);
inline void text_stream_unread(TextStream& stream) { --stream.next; }

}  // namespace platform
