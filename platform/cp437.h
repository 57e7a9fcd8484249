// Code page 437, the PC's character set, and its Unicode equivalents.  The host build keeps
// every text in CP437 bytes and converts at the terminal, the file names and the environment.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cp437 {

// The Unicode character the PC shows for a byte; the control range 01h-1Fh and 7Fh are the
// PC's glyphs (smileys, arrows, the house), 00h is U+0000.
uint32_t to_unicode(uint8_t byte);

// The byte that shows a Unicode character, or -1 when code page 437 has none.  ASCII is
// itself; a few look-alikes (Greek beta for the sharp s, the ohm sign for omega) are taken.
int from_unicode(uint32_t codepoint);

// The byte a command line keeps for a character that comes from outside (typed, pasted or
// read from a file), or -1 when the line cannot hold it: a character code page 437 lacks, a
// control character, and the glyphs whose bytes the shell takes for the end of the text,
// Backspace, white space or the end of the line (00h, 08h-0Dh).  Tab, the one control
// character a line takes, is its callers' to allow.
int line_byte(uint32_t codepoint);

// Reads the rest of one UTF-8 character of a text whose lead byte (80h or more) has been
// read, through next (the following byte, or -1 at the end); a byte that cannot continue
// the character is handed back through unread, so that a line feed after a broken
// character still ends its line.  Returns the byte a command line keeps for the character
// (line_byte), or -1 when it is refused: not UTF-8, cut short, or not to be held.
struct ByteReader {
    int (*next)(void* context);
    void (*unread)(void* context);
    void* context;
};
int read_line_character(uint8_t lead, const ByteReader& reader);

// The byte as UTF-8 for a terminal (00h as a blank); returns the number of bytes (1 to 3).
size_t encode_utf8(uint8_t byte, char out[4]);

// Decodes one UTF-8 character at the start of bytes.  Returns the number of bytes it takes,
// or 0 when the sequence is cut short (more bytes are needed); a malformed byte is taken
// alone as U+FFFD.
size_t decode_utf8(const uint8_t* bytes, size_t length, uint32_t& codepoint);

}  // namespace cp437
