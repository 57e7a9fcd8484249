#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Glyph {
    uint8_t byte;
    uint32_t codepoint;
    const char* utf8;
};

// Each range of the code page: the PC's glyphs for control codes, ASCII, the house, letters,
// box drawing, Greek and mathematics, the no-break space.
constexpr Glyph kGlyphs[] = {
    {0x01, 0x263A, "\u263A"}, {0x07, 0x2022, "\u2022"}, {0x0A, 0x25D9, "\u25D9"},
    {0x1B, 0x2190, "\u2190"}, {0x1F, 0x25BC, "\u25BC"}, {0x20, 0x0020, " "},
    {0x41, 0x0041, "A"},      {0x7E, 0x007E, "~"},      {0x7F, 0x2302, "\u2302"},
    {0x80, 0x00C7, "\u00C7"}, {0x82, 0x00E9, "\u00E9"}, {0x9E, 0x20A7, "\u20A7"},
    {0xB0, 0x2591, "\u2591"}, {0xBA, 0x2551, "\u2551"}, {0xBB, 0x2557, "\u2557"},
    {0xBC, 0x255D, "\u255D"}, {0xC8, 0x255A, "\u255A"}, {0xC9, 0x2554, "\u2554"},
    {0xCD, 0x2550, "\u2550"}, {0xDB, 0x2588, "\u2588"}, {0xE1, 0x00DF, "\u00DF"},
    {0xE3, 0x03C0, "\u03C0"}, {0xFB, 0x221A, "\u221A"}, {0xFE, 0x25A0, "\u25A0"},
    {0xFF, 0x00A0, "\u00A0"},
};

TEST(Cp437, GlyphsBothWays) {
    for (const Glyph& glyph : kGlyphs) {
        SCOPED_TRACE(testing::Message() << "byte " << std::hex << int{glyph.byte});
        EXPECT_EQ(cp437::to_unicode(glyph.byte), glyph.codepoint);
        EXPECT_EQ(cp437::from_unicode(glyph.codepoint), glyph.byte);
        char bytes[4];
        EXPECT_EQ(std::string(bytes, cp437::encode_utf8(glyph.byte, bytes)), glyph.utf8);
        uint32_t decoded = 0;
        size_t length = std::string(glyph.utf8).size();
        EXPECT_EQ(cp437::decode_utf8(reinterpret_cast<const uint8_t*>(glyph.utf8), length, decoded), length);
        EXPECT_EQ(decoded, glyph.codepoint);
    }
}

TEST(Cp437, EveryByteHasItsOwnCharacter) {
    for (int byte = 1; byte < 256; ++byte) {
        uint32_t codepoint = cp437::to_unicode(static_cast<uint8_t>(byte));
        EXPECT_EQ(cp437::from_unicode(codepoint), byte) << "byte " << byte;
    }
    char bytes[4];
    EXPECT_EQ(std::string(bytes, cp437::encode_utf8(0, bytes)), " ");  // 00h shows as a blank
}

struct Foreign {
    uint32_t codepoint;
    int byte;
};
constexpr Foreign kForeign[] = {
    {0x03B2, 0xE1},   // beta shown as the sharp s
    {0x2126, 0xEA},   // ohm sign as omega
    {0x20AC, -1},     // euro sign: none
    {0x4E2D, -1},     // a CJK character: none
    {0x1F600, -1},    // an emoji: none
};

TEST(Cp437, CharactersFromOutside) {
    for (const Foreign& foreign : kForeign)
        EXPECT_EQ(cp437::from_unicode(foreign.codepoint), foreign.byte) << "U+" << std::hex << foreign.codepoint;
}

struct Utf8Case {
    const char* bytes;
    size_t length;
    size_t consumed;
    uint32_t codepoint;
};
constexpr Utf8Case kUtf8[] = {
    {"a", 1, 1, 'a'},
    {"\xC3\xA9", 2, 2, 0xE9},
    {"\xC3", 1, 0, 0},                 // cut short: more bytes needed
    {"\xE2\x95", 2, 0, 0},             // cut short in a three-byte character
    {"\xE2\x95\x94x", 4, 3, 0x2554},   // only the first character
    {"\xF0\x9F\x98\x80", 4, 4, 0x1F600},
    {"\x80", 1, 1, 0xFFFD},            // a continuation byte alone
    {"\xC0\xAF", 2, 1, 0xFFFD},        // overlong
    {"\xC3x", 2, 1, 0xFFFD},           // lead byte without its continuation
    {"\xED\xA0\x80", 3, 1, 0xFFFD},    // a surrogate
    {"\xFF", 1, 1, 0xFFFD},
};

TEST(Cp437, DecodesUtf8) {
    for (const Utf8Case& c : kUtf8) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - kUtf8));
        uint32_t codepoint = 0;
        EXPECT_EQ(cp437::decode_utf8(reinterpret_cast<const uint8_t*>(c.bytes), c.length, codepoint), c.consumed);
        if (c.consumed) {
            EXPECT_EQ(codepoint, c.codepoint);
        }
    }
}

struct LineByteCase {
    uint32_t codepoint;
    int byte;  // what a command line keeps, -1 when it cannot hold the character
};
constexpr LineByteCase kLineBytes[] = {
    {'a', 'a'},      {'~', '~'},       {0xE9, 0x82},     {0x2665, 0x03},  {0x263A, 0x01},
    {0x2190, 0x1B},  {0x2192, 0x1A},   {0x2302, 0x7F},   {0x03B2, 0xE1},  {0x00A0, 0xFF},
    {0x2022, 0x07},  {0x0000, -1},     {0x0007, -1},     {0x0009, -1},    {0x000A, -1},
    {0x001B, -1},    {0x007F, -1},     {0x25D8, -1},     {0x25CB, -1},    {0x25D9, -1},
    {0x2642, -1},    {0x2640, -1},     {0x266A, -1},     {0x20AC, -1},    {0x4E2D, -1},
    {0x1F600, -1},   {0xFFFD, -1},     {0x0150, -1},     {0x2014, -1},    {0x0416, -1},
};

TEST(Cp437, WhatACommandLineHolds) {
    for (const LineByteCase& c : kLineBytes)
        EXPECT_EQ(cp437::line_byte(c.codepoint), c.byte) << "U+" << std::hex << c.codepoint;
}

}  // namespace
