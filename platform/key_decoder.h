// Terminal input to PC key codes.  A terminal sends a key as one byte, a UTF-8 character or an
// escape sequence; DOS gives a program one byte per key, or 0 and the scan code for an
// extended key.  decode_key turns the bytes at the start of a buffer into those codes.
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
// Escape is the Escape key.
Decoded decode_key(const uint8_t* input, size_t length, More more);

}  // namespace keys
