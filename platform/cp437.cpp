/*
 * Converts between code page 437 bytes and Unicode, and between Unicode and UTF-8. Two tables give
 * the character for each byte outside plain ASCII, and the reverse table is built from them and
 * the aliases on first use. Outside text goes from UTF-8 to a codepoint to a byte, and line_byte
 * then refuses bytes a command line cannot hold. Output takes the opposite path, from byte to
 * codepoint to UTF-8.
 */
#include "platform/cp437.h"

#include <array>

namespace cp437 {
namespace {

// Bytes 00h-1Fh, then 7Fh-FFh; 20h-7Eh are ASCII.
constexpr uint16_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr uint16_t kHigh[129] = {
    0x2302,  // 7Fh
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

struct Alias {
    uint32_t codepoint;
    uint8_t byte;
};
// One-way entries: to_unicode never yields these characters, so 03B2h goes in as E1h but comes
// back out as 00DFh.
constexpr Alias kAliases[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x2126, 0xEA},  // ohm sign for omega
    {0x2205, 0xED},  // empty set for phi
    {0x2208, 0xEE},  // element of for epsilon
    {0x00F8, 0xED},
};

}  // namespace

uint32_t to_unicode(uint8_t byte) {
    if (byte < 0x20) return kLow[byte];
    if (byte < 0x7F) return byte;
    return kHigh[byte - 0x7F];
}

int from_unicode(uint32_t codepoint) {
    if (codepoint < 0x80) return static_cast<int>(codepoint);
    // Every character of a typed, pasted or read text comes this way: one look into a table
    // by character, made once from the tables above (the code page's own byte before an
    // alias).  No character of the code page lies at 2700h or above; 0 marks no byte.
    constexpr uint32_t kEnd = 0x2700;
    static const std::array<uint8_t, kEnd> bytes = [] {
        std::array<uint8_t, kEnd> table{};
        auto put = [&table](uint32_t character, int byte) {
            // The first byte stored for a character wins, so the order of the three loops below
            // gives the real tables precedence over the aliases.
            if (character < kEnd && table[character] == 0) table[character] = static_cast<uint8_t>(byte);
        };
        for (int byte = 1; byte < 0x20; ++byte) put(kLow[byte], byte);
        for (int index = 0; index < 129; ++index) put(kHigh[index], 0x7F + index);
        for (const Alias& alias : kAliases) put(alias.codepoint, alias.byte);
        return table;
    }();
    // The range test has to come first, since it keeps the index inside the table.
    if (codepoint >= kEnd || bytes[codepoint] == 0) return -1;
    return bytes[codepoint];
}

int line_byte(uint32_t codepoint) {
    if (codepoint < 0x20 || codepoint == 0x7F) return -1;
    int byte = from_unicode(codepoint);
    // ASCII controls are already gone, so this catches glyphs that map to low bytes: U+25CB
    // becomes 09h and is refused, while U+2022 becomes 07h and passes. The -1 for an unmapped
    // character falls through unchanged.
    if (byte == 0 || (byte >= 0x08 && byte <= 0x0D)) return -1;
    return byte;
}

// Decodes again after each added byte: 0 means more are needed, the full length means done, and
// anything else is malformed. A lead that can start nothing decodes at once to U+FFFD, which
// line_byte refuses.
int read_line_character(uint8_t lead, const ByteReader& reader) {
    uint8_t bytes[4] = {lead};
    size_t length = 1;
    for (;;) {
        uint32_t codepoint = 0;
        size_t used = decode_utf8(bytes, length, codepoint);
        if (used == length) return line_byte(codepoint);
        if (used != 0 || length == sizeof bytes) return -1;
        int next = reader.next(reader.context);
        if (next < 0) return -1;
        if ((next & 0xC0) != 0x80) {
            reader.unread(reader.context);
            return -1;
        }
        bytes[length++] = static_cast<uint8_t>(next);
    }
}

size_t encode_utf8(uint8_t byte, char out[4]) {
    // Byte 00h would otherwise be sent as a NUL.
    uint32_t c = byte == 0 ? ' ' : to_unicode(byte);
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | c >> 6);
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    // Three bytes are enough because every table entry lies below 2700h. Byte C4h is U+2500 and
    // becomes E2 94 80.
    out[0] = static_cast<char>(0xE0 | c >> 12);
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
}

size_t decode_utf8(const uint8_t* bytes, size_t length, uint32_t& codepoint) {
    if (length == 0) return 0;
    uint8_t lead = bytes[0];
    size_t needed;
    uint32_t value;
    if (lead < 0x80) {
        codepoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead < 0xE0) {
        // C0h and C1h are excluded as leads because they could only spell values below 80h in two
        // bytes. For C3 A9 the lead leaves 3, and 3 << 6 | 29h gives E9h.
        needed = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        needed = 3;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        needed = 4;
        value = lead & 0x07;
    } else {
        codepoint = 0xFFFD;
        return 1;
    }
    for (size_t i = 1; i < needed; ++i) {
        // Bytes are checked in order, so a wrong byte already present is reported as malformed,
        // and 0 means that everything so far could still continue.
        if (i >= length) return 0;
        if ((bytes[i] & 0xC0) != 0x80) {
            codepoint = 0xFFFD;
            return 1;
        }
        value = value << 6 | (bytes[i] & 0x3F);
    }
    // Overlong forms and surrogates are not characters.
    if ((needed == 3 && value < 0x800) || (needed == 4 && (value < 0x10000 || value > 0x10FFFF)) ||
        (value >= 0xD800 && value <= 0xDFFF)) {
        codepoint = 0xFFFD;
        return 1;
    }
    codepoint = value;
    return needed;
}

}  // namespace cp437
