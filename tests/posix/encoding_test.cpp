// Texts cross the host's boundary as UTF-8 and live inside as code page 437.
#include <gtest/gtest.h>

#include "platform/posix/host.h"

namespace {

struct TextCase {
    std::string cp437;
    std::string utf8;
};

TEST(HostEncoding, Cp437AndUtf8BothWays) {
    const TextCase cases[] = {
        {"", ""},
        {"dir *.txt", "dir *.txt"},
        {"\x01\x1b\x7f", "\xE2\x98\xBA\xE2\x86\x90\xE2\x8C\x82"},  // glyphs the user saw: ☺←⌂
        {"caf\x82", "caf\xC3\xA9"},                  // é
        {"\xC9\xCD\xBB", "\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"},  // ╔═╗
        {"\xE1\xF8\xFE", "\xC3\x9F\xC2\xB0\xE2\x96\xA0"},          // ß ° ■
        {"\xFF", "\xC2\xA0"},                        // the last cell: no-break space
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(host::to_utf8(c.cp437.c_str()), c.utf8) << c.utf8;
        EXPECT_EQ(host::to_cp437(c.utf8), c.cp437) << c.utf8;
    }
}

TEST(HostEncoding, PlainOutputKeepsItsControls) {
    const char text[] = {'a', '\r', '\n', 7, 0, '\x82', '\x01'};
    EXPECT_EQ(host::to_utf8(text, sizeof text, host::Controls::keep), std::string("a\r\n\x07\0\xC3\xA9\x01", 8));
    EXPECT_EQ(host::to_utf8(text, sizeof text, host::Controls::as_glyphs),
              "a\xE2\x99\xAA\xE2\x97\x99\xE2\x80\xA2 \xC3\xA9\xE2\x98\xBA");  // ♪◙• and a blank for 00h
}

TEST(HostEncoding, WhatCodePage437CannotHoldBecomesAQuestionMark) {
    const TextCase cases[] = {
        {"?", "\xE2\x82\xAC"},             // €
        {"a?b", "a\xE4\xB8\x80" "b"},      // a CJK character
        {"ab?", "ab\xFF"},                 // not UTF-8 at all
        {"ab?", "ab\xC3"},                 // a sequence cut short
    };
    for (const TextCase& c : cases) EXPECT_EQ(host::to_cp437(c.utf8), c.cp437) << c.utf8;
}

}  // namespace
