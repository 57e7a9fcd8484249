#include "platform/key_decoder.h"

#include <cstring>

#include "platform/cp437.h"

namespace keys {
namespace {

constexpr uint8_t kEscape = 27;

// Escape sequences of xterm, the Linux console and rxvt (after the Escape), and the scan
// code each stands for.
struct Sequence {
    const char* text;
    uint8_t scan;
};
constexpr Sequence kSequences[] = {
    {"[A", 72},   {"[B", 80},   {"[C", 77},   {"[D", 75},   {"OA", 72},   {"OB", 80},
    {"OC", 77},   {"OD", 75},   {"[H", 71},   {"[F", 79},   {"OH", 71},   {"OF", 79},
    {"[1~", 71},  {"[4~", 79},  {"[7~", 71},  {"[8~", 79},  {"[2~", 82},  {"[3~", 83},
    {"[5~", 73},  {"[6~", 81},  {"OP", 59},   {"OQ", 60},   {"OR", 61},   {"OS", 62},
    {"[11~", 59}, {"[12~", 60}, {"[13~", 61}, {"[14~", 62}, {"[15~", 63}, {"[17~", 64},
    {"[18~", 65}, {"[19~", 66}, {"[20~", 67}, {"[21~", 68}, {"[[A", 59},  {"[[B", 60},
    {"[[C", 61},  {"[[D", 62},  {"[[E", 63},  {"[E", 76},   {"OE", 76},   {"Ow", 71},
    {"Oq", 79},   {"Oy", 73},   {"Os", 81},   {"Op", 82},   {"On", 83},
};

// Single bytes that a PC keyboard gives otherwise.
uint8_t plain_code(uint8_t byte) {
    if (byte == 127) return 8;  // Backspace
    if (byte == 10) return 13;  // Enter
    return byte;
}

Decoded produce(size_t consumed, uint8_t first) {
    Decoded result;
    result.consumed = consumed;
    result.length = 1;
    result.codes[0] = first;
    return result;
}

// Length of the sequence after the Escape at input[1..], 0 while it is not complete yet.
// Control sequences (ESC [) end at a byte 40h-7Eh; ESC O and the Linux console's ESC [ [
// take one byte more.
size_t sequence_length(const uint8_t* input, size_t length) {
    if (length < 2) return 0;
    if (input[1] == 'O') return length >= 3 ? 2 : 0;
    if (input[1] != '[') return 0;
    if (length >= 3 && input[2] == '[') return length >= 4 ? 3 : 0;
    for (size_t i = 2; i < length; ++i)
        if (input[i] >= 0x40 && input[i] <= 0x7E) return i;
    return 0;
}

constexpr size_t kLongestSequence = 16;

}  // namespace

Decoded decode_key(const uint8_t* input, size_t length, More more) {
    Decoded none;
    if (length == 0) return none;
    uint8_t lead = input[0];

    if (lead == kEscape) {
        bool introducer = length >= 2 && (input[1] == '[' || input[1] == 'O');
        if (length == 1 || !introducer) {
            if (length == 1 && more == More::may_follow) return none;
            return produce(1, kEscape);  // a lone Escape, or Escape then another key
        }
        size_t tail = sequence_length(input, length);
        if (tail == 0) {
            if (more == More::may_follow && length < kLongestSequence) return none;
            return produce(1, kEscape);  // never completed: the Escape key and what followed
        }
        Decoded result;
        result.consumed = tail + 1;
        for (const Sequence& sequence : kSequences) {
            size_t text_length = std::strlen(sequence.text);
            if (text_length == tail && std::memcmp(sequence.text, input + 1, tail) == 0) {
                result.length = 2;
                result.codes[0] = 0;
                result.codes[1] = sequence.scan;
                return result;
            }
        }
        return result;  // a key the PC has no code for (modified arrows and the like)
    }

    if (lead < 0x80) return produce(1, plain_code(lead));

    uint32_t codepoint = 0;
    size_t used = cp437::decode_utf8(input, length, codepoint);
    if (used == 0) {
        if (more == More::may_follow) return none;
        used = length;  // cut short for good: dropped
        Decoded dropped;
        dropped.consumed = used;
        return dropped;
    }
    int byte = cp437::from_unicode(codepoint);
    if (byte < 0) {
        Decoded dropped;
        dropped.consumed = used;
        return dropped;
    }
    return produce(used, static_cast<uint8_t>(byte));
}

}  // namespace keys
