#include "platform/key_decoder.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/platform.h"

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
    {"[Z", 15},  // Shift-Tab
};

constexpr char kPasteOpening[] = "[200~";
constexpr char kPasteClosing[] = "\x1b[201~";

Decoded produce(size_t consumed, uint8_t first) {
    Decoded result;
    result.consumed = consumed;
    result.length = 1;
    result.codes[0] = first;
    return result;
}

Decoded produce_extended(size_t consumed, uint8_t scan) {
    Decoded result = produce(consumed, 0);
    result.length = 2;
    result.codes[1] = scan;
    return result;
}

// A single byte below 80h.  The control keys the line editor knows keep their PC codes
// (DEL is Backspace, Ctrl-J is Enter as the terminal's line feed); Ctrl-C discards the line,
// as a terminal's interrupt key does; every other control key is refused rather than
// stored, so no program is sent a control byte its user never saw.
Decoded plain_key(uint8_t byte) {
    switch (byte) {
    case 8:
    case 127: return produce(1, 8);
    case 9: return produce(1, 9);
    case 10:
    case 13: return produce(1, 13);
    case 27: return produce(1, 27);
    case 3: return produce_extended(1, platform::key_discard_line);
    default: break;
    }
    if (byte < 0x20) return produce_extended(1, platform::key_refused);
    return produce(1, byte);
}

constexpr size_t kLongestSequence = 16;
// What sequence_length says of bytes that are no sequence: the Escape is a key of its own
// and the bytes after it are keys again, never swallowed.
constexpr size_t kNoSequence = static_cast<size_t>(-1);

bool final_byte(uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

// Length of the sequence after the Escape at input[1..], 0 while it is not complete yet.
// Control sequences (ESC [) take parameter bytes 20h-3Fh and end at a byte 40h-7Eh; ESC O
// and the Linux console's ESC [ [ take one final byte more.
size_t sequence_length(const uint8_t* input, size_t length) {
    if (length < 2) return 0;
    if (input[1] == 'O' || (input[1] == '[' && length >= 3 && input[2] == '[')) {
        size_t at = input[1] == 'O' ? 2 : 3;
        if (length <= at) return 0;
        return final_byte(input[at]) ? at : kNoSequence;
    }
    if (input[1] != '[') return 0;
    for (size_t i = 2; i < length; ++i) {
        if (final_byte(input[i])) return i;
        if (input[i] < 0x20 || input[i] > 0x3F || i + 1 >= kLongestSequence) return kNoSequence;
    }
    return 0;
}

// Strings a terminal sends on its own, in reply to a program's query (a colour, a version,
// a title): OSC (ESC ]), DCS (ESC P), SOS (ESC X), PM (ESC ^) and APC (ESC _), ended by BEL
// or by ST (ESC \).  They are nobody's keys, and a reply a program left unread must never
// become part of a command line.
constexpr size_t kLongestString = 512;

bool string_introducer(uint8_t byte) { return byte == ']' || byte == 'P' || byte == 'X' || byte == '^' || byte == '_'; }

// Length of the string after the Escape at input[0], its terminator included; 0 while it
// may still be coming; kNoSequence when it is none (no terminator in the first
// kLongestString bytes): then the Escape is a key (Alt and a letter sends the same start).
// Only the first kLongestString bytes are looked at, so the answer does not depend on how
// the reads cut the input.
size_t string_length(const uint8_t* input, size_t length) {
    size_t limit = length < kLongestString ? length : kLongestString;
    for (size_t i = 2; i < limit; ++i) {
        if (input[i] == 7) return i + 1;
        if (input[i] == kEscape && i + 1 < limit && input[i + 1] == '\\') return i + 2;
    }
    return length >= kLongestString ? kNoSequence : 0;
}

}  // namespace

Decoded decode_key(const uint8_t* input, size_t length, More more) {
    Decoded none;
    if (length == 0) return none;
    uint8_t lead = input[0];

    if (lead == kEscape && length >= 2 && string_introducer(input[1])) {
        size_t string = string_length(input, length);
        if (string == 0 && more == More::may_follow) return none;
        if (string == 0 || string == kNoSequence) return produce(1, kEscape);
        Decoded swallowed;
        swallowed.consumed = string;
        return swallowed;
    }

    if (lead == kEscape) {
        bool introducer = length >= 2 && (input[1] == '[' || input[1] == 'O');
        if (length == 1 || !introducer) {
            if (length == 1 && more == More::may_follow) return none;
            return produce(1, kEscape);  // a lone Escape, or Escape then another key
        }
        size_t tail = sequence_length(input, length);
        if (tail == kNoSequence) return produce(1, kEscape);
        if (tail == 0) {
            if (more == More::may_follow && length < kLongestSequence) return none;
            return produce(1, kEscape);  // never completed: the Escape key and what followed
        }
        if (tail == sizeof kPasteOpening - 1 && std::memcmp(input + 1, kPasteOpening, tail) == 0)
            return produce_extended(tail + 1, platform::key_paste_start);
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

    if (lead < 0x80) return plain_key(lead);

    uint32_t codepoint = 0;
    size_t used = cp437::decode_utf8(input, length, codepoint);
    if (used == 0) {
        if (more == More::may_follow) return none;
        return produce_extended(length, platform::key_character_refused);  // cut short for good
    }
    int byte = cp437::line_byte(codepoint);
    if (byte < 0) return produce_extended(used, platform::key_character_refused);
    return produce(used, static_cast<uint8_t>(byte));
}

void PasteReader::reset() {
    length_ = 0;
    pending_length_ = 0;
    closing_matched_ = 0;
    refused_ = false;
}

void PasteReader::store(int byte) {
    if (byte < 0 || length_ >= kCapacity) {
        refused_ = true;
        return;
    }
    text_[length_++] = static_cast<uint8_t>(byte);
}

void PasteReader::content(uint8_t byte) {
    if (pending_length_ == 0 && byte < 0x80) {
        store(byte == 9 ? 9 : cp437::line_byte(byte));
        return;
    }
    pending_[pending_length_++] = byte;
    uint32_t codepoint = 0;
    size_t used = cp437::decode_utf8(pending_, pending_length_, codepoint);
    if (used == 0 && pending_length_ < sizeof pending_) return;
    // Anything but one whole character is not UTF-8; the paste is refused, so where the
    // next character would begin no longer matters.
    if (used != pending_length_) refused_ = true;
    else store(cp437::line_byte(codepoint));
    pending_length_ = 0;
}

bool PasteReader::take(uint8_t byte) {
    if (closing_matched_ > 0) {
        if (static_cast<uint8_t>(kPasteClosing[closing_matched_]) == byte) {
            if (++closing_matched_ < sizeof kPasteClosing - 1) return false;
            if (pending_length_ > 0) refused_ = true;  // a character cut short by the end
            return true;
        }
        refused_ = true;  // an Escape inside the paste, a control character
        closing_matched_ = 0;
    }
    if (byte == kEscape) {
        closing_matched_ = 1;
        return false;
    }
    content(byte);
    return false;
}

size_t Decoder::decode(const uint8_t* input, size_t length, More more, CodeSink sink, void* context) {
    size_t at = 0;
    while (at < length) {
        if (in_paste_) {
            if (!paste_.take(input[at++])) continue;
            in_paste_ = false;
            if (paste_.refused()) {
                sink(0, context);
                sink(platform::key_refused, context);
            } else if (paste_.length() > 0) {
                sink(0, context);
                sink(platform::key_paste_start, context);
                for (size_t i = 0; i < paste_.length(); ++i) sink(paste_.text()[i], context);
                sink(0, context);
                sink(platform::key_paste_end, context);
            }
            continue;
        }
        Decoded key = decode_key(input + at, length - at, more);
        if (key.consumed == 0) break;
        at += key.consumed;
        if (key.length == 2 && key.codes[0] == 0 && key.codes[1] == platform::key_paste_start) {
            in_paste_ = true;
            paste_.reset();
            continue;
        }
        for (uint8_t i = 0; i < key.length; ++i) sink(key.codes[i], context);
    }
    return at;
}

}  // namespace keys
