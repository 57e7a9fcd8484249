#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

using keys::More;

struct KeyCase {
    const char* input;  // what the terminal sent
    More more;
    size_t consumed;
    std::string codes;  // what DOS would hand the program for the key
};

std::string extended(uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }
const std::string kRefused = extended(platform::key_refused);
const std::string kLeftOut = extended(platform::key_character_refused);

const KeyCase kCases[] = {
    // Plain bytes, Backspace and Enter in both spellings; Tab and Escape are characters,
    // Ctrl-C discards the line, and every other control key is refused.
    {"a", More::may_follow, 1, "a"},
    {"ab", More::may_follow, 1, "a"},
    {"\x7f", More::may_follow, 1, "\x08"},
    {"\x08", More::may_follow, 1, "\x08"},
    {"\r", More::may_follow, 1, "\r"},
    {"\n", More::may_follow, 1, "\r"},
    {"\x03", More::may_follow, 1, extended(platform::key_discard_line)},
    {"\t", More::may_follow, 1, "\t"},
    {"\x1a", More::may_follow, 1, kRefused},
    {"\x01", More::may_follow, 1, kRefused},
    {"\x04", More::may_follow, 1, kRefused},
    {"\x07", More::may_follow, 1, kRefused},
    {"\x0c", More::may_follow, 1, kRefused},
    {"\x15", More::may_follow, 1, kRefused},
    {"\x1f", More::may_follow, 1, kRefused},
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
    {"\x1b[201~", More::may_follow, 6, ""},
    {"\x1b[200~", More::may_follow, 6, extended(platform::key_paste_start)},
    // Escape: alone it waits for the terminal to stay quiet, then it is the Escape key.
    {"\x1b", More::may_follow, 0, ""},
    {"\x1b", More::none, 1, "\x1b"},
    {"\x1b[", More::may_follow, 0, ""},
    {"\x1b[1", More::may_follow, 0, ""},
    {"\x1bO", More::may_follow, 0, ""},
    {"\x1b[", More::none, 1, "\x1b"},
    {"\x1bx", More::may_follow, 1, "\x1b"},
    {"\x1b\x1b[A", More::may_follow, 1, "\x1b"},
    // Bytes that cannot belong to a sequence make the Escape a key of its own; what
    // follows is read as keys again, never swallowed.
    {"\x1b[\xc3\xa9~", More::may_follow, 1, "\x1b"},
    {"\x1b[1\x01~", More::may_follow, 1, "\x1b"},
    {"\x1bO\xe9", More::may_follow, 1, "\x1b"},
    {"\x1b[[\x7f", More::may_follow, 1, "\x1b"},
    // Typed UTF-8 becomes one CP437 byte; what the line cannot hold is refused, never
    // dropped: characters CP437 lacks, bytes that are not UTF-8, and the glyphs whose bytes
    // are Backspace, white space or Enter.
    {"\xc3\xa9", More::may_follow, 2, "\x82"},
    {"\xe2\x95\x94", More::may_follow, 3, "\xc9"},
    {"\xe2\x99\xa5", More::may_follow, 3, "\x03"},  // the heart, a glyph and not Ctrl-C
    {"\xe2\x86\x92", More::may_follow, 3, "\x1a"},
    {"\xe2\x8c\x82", More::may_follow, 3, "\x7f"},
    {"\xc3", More::may_follow, 0, ""},
    {"\xc3", More::none, 1, kLeftOut},
    {"\xc3z", More::may_follow, 1, kLeftOut},
    {"\xff", More::may_follow, 1, kLeftOut},
    {"\xe2\x82\xac", More::may_follow, 3, kLeftOut},      // the euro sign
    {"\xe6\x97\xa5", More::may_follow, 3, kLeftOut},      // a CJK character
    {"\xf0\x9f\x98\x80", More::may_follow, 4, kLeftOut},  // an emoji
    {"\xe2\x99\xaa", More::may_follow, 3, kLeftOut},      // the note of 0Dh, Enter
    {"\xe2\x97\x98", More::may_follow, 3, kLeftOut},      // the glyph of 08h, Backspace
    {"\xe2\x97\x8b", More::may_follow, 3, kLeftOut},      // the glyph of 09h, Tab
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

void collect(uint8_t code, void* context) { static_cast<std::string*>(context)->push_back(static_cast<char>(code)); }

// Everything the decoder gives for the input, fed in pieces of the given size, then after
// the terminal has stayed quiet.
std::string decode_all(const std::string& input, size_t piece) {
    keys::Decoder decoder;
    std::string codes, waiting;
    for (size_t at = 0; at < input.size(); at += piece) {
        waiting += input.substr(at, piece);
        size_t used = decoder.decode(reinterpret_cast<const uint8_t*>(waiting.data()), waiting.size(),
                                     More::may_follow, collect, &codes);
        waiting.erase(0, used);
    }
    size_t used = decoder.decode(reinterpret_cast<const uint8_t*>(waiting.data()), waiting.size(), More::none,
                                 collect, &codes);
    EXPECT_EQ(used, waiting.size()) << testing::PrintToString(input);
    return codes;
}

// What a terminal sends on its own (the replies to a program's queries of the colour, the
// version, the cursor) is nobody's key, however the reads cut it; a string that never ends
// was an Escape key and more keys (Alt and a letter starts the same way).
TEST(KeyDecoder, TerminalRepliesAreNobodysKeys) {
    struct ReplyCase {
        std::string input;
        std::string codes;
    };
    const std::string long_string = "\x1b]" + std::string(600, 'a');
    const ReplyCase cases[] = {
        {"a\x1b]11;rgb:0000/0000/0000\x1b\\b", "ab"},
        {"\x1bP>|xterm(388)\x1b\\x", "x"},
        {"\x1b]0;caf\xc3\xa9\x07z", "z"},
        {"\x1b_app\x1b\\\x1b^pm\x1b\\\x1bXsos\x07y", "y"},
        {"\x1b[12;40Rq", "q"},
        {"\x1b[?1;2cq", "q"},
        {"\x1bP", "\x1bP"},
        {"\x1b]x", "\x1b]x"},
        {long_string, long_string},
    };
    for (const ReplyCase& c : cases)
        for (size_t piece : {1u, 3u, 64u, 1000u})
            EXPECT_EQ(decode_all(c.input, piece), c.codes) << testing::PrintToString(c.input) << " in pieces of " << piece;
}

std::string pasted(const std::string& text) { return "\x1b[200~" + text + "\x1b[201~"; }
std::string delivered(const std::string& codes) {
    return extended(platform::key_paste_start) + codes + extended(platform::key_paste_end);
}

struct PasteCase {
    std::string input;
    std::string codes;
};

TEST(KeyDecoder, PastesArriveWholeOrAreRefusedWhole) {
    const PasteCase cases[] = {
        {pasted("ls -l"), delivered("ls -l")},
        {"a" + pasted("b\tc") + "d", "a" + delivered("b\tc") + "d"},
        {pasted("caf\xc3\xa9 \xe2\x99\xa5"), delivered("caf\x82 \x03")},
        {pasted(""), ""},
        // Line ends and control characters are refused, so no cut line can run.
        {pasted("rm -rf /tmp/x\nrm -rf /"), kRefused},
        {pasted("ls\r"), kRefused},
        {pasted("a\x03" "b"), kRefused},
        {pasted("a\x1b[Ab"), kRefused},
        {pasted("a\x7f"), kRefused},
        // Characters the line cannot hold: all or nothing.
        {pasted("ls \xe6\x97\xa5\xe6\x9c\xac/*"), kRefused},
        {pasted("x\xe2\x82\xac"), kRefused},
        {pasted("x\xff"), kRefused},
        {pasted("x\xc3"), kRefused},
        {pasted("\xe2\x99\xaa"), kRefused},
        {pasted(std::string(255, 'p')), delivered(std::string(255, 'p'))},
        {pasted(std::string(256, 'p')), kRefused},
        {pasted(std::string(5000, 'p')) + "z", kRefused + "z"},
        // Keys after a refused paste are keys again.
        {pasted("\n") + "\x1b[A", kRefused + extended(72)},
    };
    for (const PasteCase& c : cases) {
        for (size_t piece : {c.input.size() + 1, size_t{1}, size_t{3}, size_t{7}}) {
            SCOPED_TRACE(testing::Message() << "input " << testing::PrintToString(c.input.substr(0, 60)) << " in pieces of "
                                            << piece);
            EXPECT_EQ(decode_all(c.input, piece), c.codes);
        }
    }
}

// Keys come out the same however the terminal's bytes are split into reads.
TEST(KeyDecoder, SplitReadsGiveTheSameKeys) {
    const std::string input = "a\xc3\xa9\x1b[Ab\xe6\x97\xa5\x03\x1b[3~\xe2\x99\xa5\x04" + pasted("x y") + "\r";
    const std::string codes = "a\x82" + extended(72) + "b" + kLeftOut + extended(platform::key_discard_line) +
                              extended(83) + "\x03" + kRefused + delivered("x y") + "\r";
    for (size_t piece = 1; piece <= input.size(); ++piece) EXPECT_EQ(decode_all(input, piece), codes) << piece;
}

}  // namespace
