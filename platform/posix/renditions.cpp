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

namespace {

uint32_t colour_of(const VTermColor& colour) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return CellLook::kDefaultColour;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return CellLook::kIndexed | colour.indexed.idx;
    return CellLook::kRgb | static_cast<uint32_t>(colour.rgb.red << 16 | colour.rgb.green << 8 | colour.rgb.blue);
}

uint8_t renditions_of(bool bold, bool italic, bool blink, bool reverse, bool strike) {
    return static_cast<uint8_t>((bold ? CellLook::bold : 0) | (italic ? CellLook::italic : 0) |
                                (blink ? CellLook::blink : 0) | (reverse ? CellLook::reverse : 0) |
                                (strike ? CellLook::strike : 0));
}

void add_colour(std::string& text, uint32_t colour, int base, int bright_base, int extended) {
    if (colour == CellLook::kDefaultColour) return;
    uint32_t value = colour & 0xFFFFFF;
    if ((colour & ~0xFFFFFFu) == CellLook::kIndexed) {
        if (value < 8)
            text += ";" + std::to_string(base + static_cast<int>(value));
        else if (value < 16)
            text += ";" + std::to_string(bright_base + static_cast<int>(value) - 8);
        else
            text += ";" + std::to_string(extended) + ";5;" + std::to_string(value);
        return;
    }
    text += ";" + std::to_string(extended) + ";2;" + std::to_string(value >> 16) + ";" +
            std::to_string(value >> 8 & 0xFF) + ";" + std::to_string(value & 0xFF);
}

void add_utf8(std::string& text, uint32_t codepoint) {
    if (codepoint < 0x80) {
        text += static_cast<char>(codepoint);
    } else if (codepoint < 0x800) {
        text += static_cast<char>(0xC0 | codepoint >> 6);
        text += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x10000) {
        text += static_cast<char>(0xE0 | codepoint >> 12);
        text += static_cast<char>(0x80 | (codepoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codepoint & 0x3F));
    } else if (codepoint < 0x110000) {
        text += static_cast<char>(0xF0 | codepoint >> 18);
        text += static_cast<char>(0x80 | (codepoint >> 12 & 0x3F));
        text += static_cast<char>(0x80 | (codepoint >> 6 & 0x3F));
        text += static_cast<char>(0x80 | (codepoint & 0x3F));
    }
}

}  // namespace

CellLook look_of(const Pen& pen) {
    CellLook look{};
    look.foreground = colour_of(pen.foreground);
    look.background = colour_of(pen.background);
    look.width = 1;
    look.renditions = renditions_of(pen.bold, pen.italic, pen.blink, pen.reverse, pen.strike);
    look.underline = pen.underline_style;
    return look;
}

CellLook look_of(const VTermScreenCell& cell) {
    CellLook look{};
    // libvterm marks the right half of a wide character with a first character of -1.
    bool right_half = cell.chars[0] == static_cast<uint32_t>(-1);
    for (int i = 0; !right_half && i < CellLook::kMaxCharacters && i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i)
        look.characters[i] = cell.chars[i];
    look.foreground = colour_of(cell.fg);
    look.background = colour_of(cell.bg);
    look.width = static_cast<uint8_t>(right_half ? 0 : cell.width);
    look.renditions =
        renditions_of(cell.attrs.bold, cell.attrs.italic, cell.attrs.blink, cell.attrs.reverse, cell.attrs.strike);
    look.underline = static_cast<uint8_t>(cell.attrs.underline);
    return look;
}

std::string sgr(const CellLook& look, bool monochrome) {
    std::string text = "\x1b[0";
    static const char* const kRenditions[] = {";1", ";3", ";5", ";7", ";9"};
    for (int bit = 0; bit < 5; ++bit)
        if (look.renditions & (1 << bit)) text += kRenditions[bit];
    static const char* const kUnderlines[] = {"", ";4", ";21", ";4:3"};
    text += kUnderlines[look.underline & 3];
    if (!monochrome) {
        add_colour(text, look.foreground, 30, 90, 38);
        add_colour(text, look.background, 40, 100, 48);
    }
    return text + "m";
}

std::string characters_of(const CellLook& look) {
    std::string text;
    for (int i = 0; i < CellLook::kMaxCharacters && look.characters[i]; ++i) add_utf8(text, look.characters[i]);
    return text.empty() ? " " : text;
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
