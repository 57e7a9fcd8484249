// PC attributes to terminal renditions and back.  The PC numbers its eight colours blue,
// green, cyan, red... from bit 0; ANSI numbers them red, green, yellow, blue...  The host
// backend writes renditions and reads a child's cells back through libvterm; the test driver
// reads kov's screen the same way.
#pragma once

#include <cstdint>
#include <string>

#include <vterm.h>

#include "platform/screen_model.h"

namespace renditions {

// The select-graphic-rendition sequence for a PC attribute (background << 4 | foreground).
// Colour: light grey on black are the terminal's own default colours.  Monochrome: no colour
// at all, as a monochrome adapter shows the attribute: bright, underline, reverse.
std::string sgr(uint8_t attribute, bool monochrome);

// The PC attribute of a libvterm cell: default colours are 07h, bold lights the foreground,
// reverse swaps, other colours go to the nearest of the sixteen.  In monochrome, underline
// is foreground 1.
uint8_t attribute_of(const VTermScreen* screen, const VTermScreenCell& cell, bool monochrome);

// The pen of libvterm's terminal state, as its callbacks report it; its PC attribute in colour.
struct Pen {
    VTermColor foreground, background;
    bool bold = false, underline = false, reverse = false;
    bool italic = false, blink = false, strike = false;
    uint8_t underline_style = 0;  // libvterm's: 1 single, 2 double, 3 curly
};
uint8_t attribute_of(const VTermState* state, const Pen& pen);

// What the terminal shows, kept whole: the pen's colours and renditions (no characters, width
// 1), and a libvterm screen's cell.
CellLook look_of(const Pen& pen);
CellLook look_of(const VTermScreenCell& cell);
// The select-graphic-rendition sequence of a look (no colours in monochrome), and its
// characters as UTF-8 (a blank when it has none).
std::string sgr(const CellLook& look, bool monochrome);
std::string characters_of(const CellLook& look);

// The CP437 byte of a libvterm cell ("?" when code page 437 has no such character).
uint8_t character_of(const VTermScreenCell& cell);
uint8_t character_of(uint32_t codepoint);

}  // namespace renditions
