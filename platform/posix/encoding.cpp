// CP437 inside, UTF-8 outside: file names, the environment, plain output.
#include <cstring>

#include "platform/cp437.h"
#include "platform/posix/host.h"

namespace host {

std::string to_utf8(const char* cp437_text, size_t length, Controls controls) {
    std::string result;
    result.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = static_cast<uint8_t>(cp437_text[i]);
        bool plain = byte >= 0x20 && byte < 0x7F;
        // Bytes from 80h up are encoded in both modes; keep only spares 00h-1Fh and 7Fh, so 0Ah
        // stays a line feed.
        if (plain || (byte < 0x80 && controls == Controls::keep)) {
            result += static_cast<char>(byte);
            continue;
        }
        // Four bytes hold the longest UTF-8 sequence; the returned count, not a terminator, says
        // how many to append.
        char bytes[4];
        result.append(bytes, cp437::encode_utf8(byte, bytes));
    }
    return result;
}

std::string to_utf8(const char* cp437_text) {
    return to_utf8(cp437_text, std::strlen(cp437_text), Controls::as_glyphs);
}

std::string to_cp437(const std::string& utf8_text) {
    std::string result;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(utf8_text.data());
    size_t length = utf8_text.size();
    size_t at = 0;
    while (at < length) {
        uint32_t codepoint = 0;
        size_t used = cp437::decode_utf8(bytes + at, length - at, codepoint);
        // With nothing consumed the loop would never advance, so one "?" stands for the whole rest
        // of the text.
        if (used == 0) {
            result += '?';
            break;
        }
        int byte = cp437::from_unicode(codepoint);
        // Zero becomes "?" too, so no NUL can cut the result short when it is read as a C string.
        result += byte > 0 ? static_cast<char>(byte) : '?';
        at += used;
    }
    return result;
}

}  // namespace host
