/*
 * Turns a PC attribute byte into an escape sequence, and libvterm colours, flags and code points
 * back into PC bytes. Both attribute_of overloads resolve each colour through pc_colour, which
 * uses nearest for anything outside the first sixteen indexes, then let combine fold in bold,
 * underline and reverse. sgr goes the other way and shares only the kPcToAnsi table with them. No
 * state is kept between calls.
 */
#include "platform/posix/renditions.h"

#include "platform/cp437.h"

namespace renditions {
namespace {

// PC colour 0-7 to ANSI colour 0-7; the mapping is its own inverse.
constexpr uint8_t kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Rgb {
    int red, green, blue;
};
// The sixteen colours of a VGA text screen, in PC order.
constexpr Rgb kVga[16] = {{0, 0, 0},       {0, 0, 170},     {0, 170, 0},     {0, 170, 170},
                          {170, 0, 0},     {170, 0, 170},   {170, 85, 0},    {170, 170, 170},
                          {85, 85, 85},    {85, 85, 255},   {85, 255, 85},   {85, 255, 255},
                          {255, 85, 85},   {255, 85, 255},  {255, 255, 85},  {255, 255, 255}};

// Compares squared distances, since only their order matters; -1 means no candidate yet. A tie
// keeps the lower index. For (200, 0, 0), index 4 scores 900 and index 12 scores 17475, so 4 wins.
uint8_t nearest(int red, int green, int blue) {
    int best = 0;
    long best_distance = -1;
    for (int i = 0; i < 16; ++i) {
        long dr = red - kVga[i].red, dg = green - kVga[i].green, db = blue - kVga[i].blue;
        long distance = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || distance < best_distance) {
            best = i;
            best_distance = distance;
        }
    }
    return static_cast<uint8_t>(best);
}

// The palette of the 256 indexed colours is the terminal model's: its screen's, or its state's.
uint8_t pc_colour(const VTermScreen* screen, const VTermState* state, VTermColor colour, uint8_t default_colour) {
    // A default colour also carries an indexed or RGB value, so this test has to come before those
    // are looked at.
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return default_colour;
    if (VTERM_COLOR_IS_INDEXED(&colour)) {
        uint8_t index = colour.indexed.idx;
        if (index < 8) return kPcToAnsi[index];
        // The bright half keeps its offset of 8: index 9 gives 8 + kPcToAnsi[1] = 12.
        if (index < 16) return static_cast<uint8_t>(8 + kPcToAnsi[index - 8]);
        if (screen)
            vterm_screen_convert_color_to_rgb(screen, &colour);
        else
            vterm_state_convert_color_to_rgb(state, &colour);
    }
    return nearest(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

uint8_t combine(uint8_t foreground, uint8_t background, bool bold, bool underline, bool reverse, bool monochrome) {
    // Must precede the bold step: bold underlined grey becomes 1 and then 9, whereas brightening
    // first would give 15 and miss the test for 7.
    if (monochrome && underline && foreground == 7) foreground = 1;
    if (bold && foreground < 8) foreground = static_cast<uint8_t>(foreground + 8);
    // Swapping last carries the bold bit into the background: bold 7 on 0 reversed is F0h.
    if (reverse) {
        uint8_t swapped = foreground;
        foreground = background;
        background = swapped;
    }
    return static_cast<uint8_t>(background << 4 | foreground);
}

}  // namespace

std::string sgr(uint8_t attribute, bool monochrome) {
    uint8_t foreground = attribute & 0x0F;
    uint8_t background = attribute >> 4;
    // The leading 0 resets earlier renditions, so colours 7 and 0 can be left out below. Attribute
    // 1Eh in colour gives "0;93;44".
    std::string text = "\x1b[0";
    if (monochrome) {
        if (foreground & 8) text += ";1";
        if ((attribute & 0x77) == 0x01) text += ";4";
        if ((attribute & 0x77) == 0x70) text += ";7";
        return text + "m";
    }
    if (foreground != 7) {
        int base = foreground & 8 ? 90 : 30;
        text += ";" + std::to_string(base + kPcToAnsi[foreground & 7]);
    }
    if (background != 0) {
        int base = background & 8 ? 100 : 40;
        text += ";" + std::to_string(base + kPcToAnsi[background & 7]);
    }
    return text + "m";
}

uint8_t attribute_of(const VTermScreen* screen, const VTermScreenCell& cell, bool monochrome) {
    return combine(pc_colour(screen, nullptr, cell.fg, 7), pc_colour(screen, nullptr, cell.bg, 0), cell.attrs.bold,
                   cell.attrs.underline, cell.attrs.reverse, monochrome);
}

uint8_t attribute_of(const VTermState* state, const Pen& pen) {
    return combine(pc_colour(nullptr, state, pen.foreground, 7), pc_colour(nullptr, state, pen.background, 0), pen.bold,
                   pen.underline, pen.reverse, false);
}

uint8_t character_of(const VTermScreenCell& cell) { return character_of(cell.chars[0]); }

uint8_t character_of(uint32_t codepoint) {
    // libvterm gives 0 for an empty cell and -1 for the right half of a wide character.
    if (codepoint == 0 || codepoint == static_cast<uint32_t>(-1)) return ' ';
    int byte = cp437::from_unicode(codepoint);
    if (byte <= 0) return '?';
    return static_cast<uint8_t>(byte);
}

}  // namespace renditions
