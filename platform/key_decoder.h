// Terminal input to PC key codes.  A terminal sends a key as one byte, a UTF-8 character or an
// escape sequence; DOS gives a program one byte per key, or 0 and the scan code for an
// extended key.  decode_key turns the bytes at the start of a buffer into those codes;
// Decoder adds what a terminal has beyond single keys, the bracketed paste.
//
// What the line cannot hold is never dropped without a word: a typed character that code
// page 437 lacks (or bytes that are not UTF-8) gives the extended key
// platform::key_character_refused, a control key without a meaning platform::key_refused,
// and Ctrl-C platform::key_discard_line.
#pragma once

#include <cstddef>
#include <cstdint>

namespace keys {

struct Decoded {
    size_t consumed = 0;  // terminal bytes used up; 0: the buffer holds only the start of a key
    uint8_t length = 0;   // PC codes produced (0 for a sequence that names no PC key)
    uint8_t codes[2] = {0, 0};
};

enum class More { may_follow, none };

// Decodes the key at the start of input.  With More::may_follow a buffer that could be the
// start of a longer sequence (a lone Escape, a cut UTF-8 character) is left alone
// (consumed 0); with More::none, after the terminal has stayed quiet, it is decided: a lone
// Escape is the Escape key.  The opening of a bracketed paste gives the extended key
// platform::key_paste_start and nothing else; Decoder reads the paste behind it.
Decoded decode_key(const uint8_t* input, size_t length, More more);

// The text of one bracketed paste, taken byte by byte after its opening sequence up to and
// including its closing one.  A paste is refused whole when it holds anything the line
// cannot hold (a line end, a control character other than Tab, a character code page 437
// lacks, bytes that are not UTF-8) or more characters than any line takes.
class PasteReader {
public:
    static constexpr size_t kCapacity = 255;

    void reset();
    // True when the byte was the last one of the closing sequence.
    bool take(uint8_t byte);
    bool refused() const { return refused_; }
    const uint8_t* text() const { return text_; }
    size_t length() const { return length_; }

private:
    void content(uint8_t byte);
    void store(int byte);

    uint8_t text_[kCapacity];
    size_t length_ = 0;
    uint8_t pending_[4] = {};  // a UTF-8 character not complete yet
    size_t pending_length_ = 0;
    size_t closing_matched_ = 0;
    bool refused_ = false;
};

// Receives the PC codes, one at a time.
using CodeSink = void (*)(uint8_t code, void* context);

// A terminal's whole input: keys, and pastes delivered as platform::key_paste_start, the
// pasted characters and platform::key_paste_end, or as a single platform::key_refused.
class Decoder {
public:
    // Decodes the complete keys at the start of input, hands their codes to sink and returns
    // the number of bytes used; what is left is the start of a key still to come.
    size_t decode(const uint8_t* input, size_t length, More more, CodeSink sink, void* context);
    bool in_paste() const { return in_paste_; }

private:
    PasteReader paste_;
    bool in_paste_ = false;
};

}  // namespace keys
