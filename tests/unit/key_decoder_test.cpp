#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using keys::More;

struct KeyCase {
    const char* input;  // what the terminal sent
    More more;
    size_t consumed;
    std::string codes;  // what DOS would hand the program for the key
};

std::string extended(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

const KeyCase kCases[] = {
    // Plain bytes, Backspace and Enter in both spellings, control keys as themselves.
    {"a", More::may_follow, 1, "a"},
    {"ab", More::may_follow, 1, "a"},
    {"\x7f", More::may_follow, 1, "\x08"},
    {"\x08", More::may_follow, 1, "\x08"},
    {"\r", More::may_follow, 1, "\r"},
    {"\n", More::may_follow, 1, "\r"},
    {"\x03", More::may_follow, 1, "\x03"},
    {"\t", More::may_follow, 1, "\t"},
    {"\x1a", More::may_follow, 1, "\x1a"},
    // Cursor keys, normal and application mode.
    {"\x1b[A", More::may_follow, 3, extended(72)},
    {"\x1b[B", More::may_follow, 3, extended(80)},
    {"\x1b[C", More::may_follow, 3, extended(77)},
    {"\x1b[D", More::may_follow, 3, extended(75)},
    {"\x1bOA", More::may_follow, 3, extended(72)},
    {"\x1bOD", More::may_follow, 3, extended(75)},
    // Home and End in the spellings of xterm, the Linux console and rxvt.
    {"\x1b[H", More::may_follow, 3, extended(71)},
    {"\x1b[F", More::may_follow, 3, extended(79)},
    {"\x1bOH", More::may_follow, 3, extended(71)},
    {"\x1b[1~", More::may_follow, 4, extended(71)},
    {"\x1b[4~", More::may_follow, 4, extended(79)},
    {"\x1b[7~", More::may_follow, 4, extended(71)},
    {"\x1b[8~", More::may_follow, 4, extended(79)},
    {"\x1b[2~", More::may_follow, 4, extended(82)},
    {"\x1b[3~", More::may_follow, 4, extended(83)},
    {"\x1b[5~", More::may_follow, 4, extended(73)},
    {"\x1b[6~", More::may_follow, 4, extended(81)},
    // Function keys.
    {"\x1bOP", More::may_follow, 3, extended(59)},
    {"\x1bOS", More::may_follow, 3, extended(62)},
    {"\x1b[11~", More::may_follow, 5, extended(59)},
    {"\x1b[15~", More::may_follow, 5, extended(63)},
    {"\x1b[17~", More::may_follow, 5, extended(64)},
    {"\x1b[21~", More::may_follow, 5, extended(68)},
    {"\x1b[[A", More::may_follow, 4, extended(59)},
    {"\x1b[[E", More::may_follow, 4, extended(63)},
    // Only the first key of several.
    {"\x1b[Ax", More::may_follow, 3, extended(72)},
    {"\x1b[A\x1b[B", More::may_follow, 3, extended(72)},
    // Keys the PC has no code for are swallowed whole.
    {"\x1b[1;5A", More::may_follow, 6, ""},
    {"\x1b[24~", More::may_follow, 5, ""},
    {"\x1b[200~", More::may_follow, 6, ""},
    // Escape: alone it waits for the terminal to stay quiet, then it is the Escape key.
    {"\x1b", More::may_follow, 0, ""},
    {"\x1b", More::none, 1, "\x1b"},
    {"\x1b[", More::may_follow, 0, ""},
    {"\x1b[1", More::may_follow, 0, ""},
    {"\x1bO", More::may_follow, 0, ""},
    {"\x1b[", More::none, 1, "\x1b"},
    {"\x1bx", More::may_follow, 1, "\x1b"},
    {"\x1b\x1b[A", More::may_follow, 1, "\x1b"},
    // Typed UTF-8 becomes one CP437 byte; a character CP437 lacks is dropped.
    {"\xc3\xa9", More::may_follow, 2, "\x82"},
    {"\xe2\x95\x94", More::may_follow, 3, "\xc9"},
    {"\xc3", More::may_follow, 0, ""},
    {"\xc3", More::none, 1, ""},
    {"\xe2\x82\xac", More::may_follow, 3, ""},
    {"\xc3\xa9z", More::may_follow, 2, "\x82"},
};

TEST(KeyDecoder, TerminalBytesBecomePcKeys) {
    for (const KeyCase& c : kCases) {
        std::string input = c.input;
        SCOPED_TRACE(testing::Message() << "input " << testing::PrintToString(input)
                                        << (c.more == More::none ? " (quiet after)" : ""));
        keys::Decoded key = keys::decode_key(reinterpret_cast<const uint8_t*>(input.data()), input.size(), c.more);
        EXPECT_EQ(key.consumed, c.consumed);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.codes), key.length), c.codes);
    }
}

TEST(KeyDecoder, AnEndlessSequenceIsGivenUp) {
    std::string input = "\x1b[";
    input += std::string(40, '1');
    keys::Decoded key = keys::decode_key(reinterpret_cast<const uint8_t*>(input.data()), input.size(), More::may_follow);
    EXPECT_EQ(key.consumed, 1u);
    ASSERT_EQ(key.length, 1);
    EXPECT_EQ(key.codes[0], 27);
}

TEST(KeyDecoder, EmptyInputGivesNothing) {
    keys::Decoded key = keys::decode_key(nullptr, 0, More::none);
    EXPECT_EQ(key.consumed, 0u);
    EXPECT_EQ(key.length, 0);
}

}  // namespace
