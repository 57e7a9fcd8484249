// PC attributes become terminal renditions and come back from libvterm's cells unchanged.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>

#include "platform/posix/renditions.h"

namespace {

struct SgrCase {
    uint8_t attribute;
    bool monochrome;
    std::string sgr;
};

// The low four bits of an attribute pick the foreground and the high four the background: 0x1F
// gives 97 for foreground 15 and 44 for background 1. A foreground of 7 or a background of 0 adds
// no code in colour, so 0x07 is the bare reset.
TEST(Renditions, SelectGraphicRendition) {
    const SgrCase cases[] = {
        {0x07, false, "\x1b[0m"},           // the terminal's own colours
        {0x0E, false, "\x1b[0;93m"},        // yellow is bright ANSI yellow
        {0x0C, false, "\x1b[0;91m"},
        {0x01, false, "\x1b[0;34m"},        // PC blue is ANSI 4
        {0x1F, false, "\x1b[0;97;44m"},
        {0x70, false, "\x1b[0;30;47m"},
        {0xC7, false, "\x1b[0;101m"},       // a bright background
        {0x07, true, "\x1b[0m"},
        {0x0F, true, "\x1b[0;1m"},
        {0x01, true, "\x1b[0;4m"},
        {0x09, true, "\x1b[0;1;4m"},
        {0x70, true, "\x1b[0;7m"},
        {0x0E, true, "\x1b[0;1m"},          // no colour at all
    };
    // The attribute is cast to int because a uint8_t would be streamed as a character.
    for (const SgrCase& c : cases)
        EXPECT_EQ(renditions::sgr(c.attribute, c.monochrome), c.sgr) << int(c.attribute) << " " << c.monochrome;
}

class VtermCell : public ::testing::Test {
protected:
    void SetUp() override {
        vt.reset(vterm_new(2, 10));
        vterm_set_utf8(vt.get(), 1);
        screen = vterm_obtain_screen(vt.get());
        vterm_screen_reset(screen, 1);
    }
    // The first cell after the bytes were shown.
    VTermScreenCell show(const std::string& bytes) {
        // A hard reset clears the cells, the pen and the cursor position, so nothing from the
        // previous case reaches the cell at 0,0.
        vterm_screen_reset(screen, 1);
        vterm_input_write(vt.get(), bytes.data(), bytes.size());
        VTermScreenCell cell;
        vterm_screen_get_cell(screen, VTermPos{0, 0}, &cell);
        return cell;
    }
    struct Free {
        void operator()(VTerm* vt) const { vterm_free(vt); }
    };
    std::unique_ptr<VTerm, Free> vt;
    // Belongs to vt and is valid only as long as vt lives; it is never freed on its own.
    VTermScreen* screen = nullptr;
};

TEST_F(VtermCell, EveryColourAttributeComesBack) {
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int attribute = 0; attribute < 256; ++attribute) {
        VTermScreenCell cell = show(renditions::sgr(static_cast<uint8_t>(attribute), false) + "X");
        EXPECT_EQ(renditions::attribute_of(screen, cell, false), attribute) << attribute;
    }
}

TEST_F(VtermCell, MonochromeAttributesComeBack) {
    // Only attributes with a rendition of their own can make the round trip: 0x0E and 0x0F both
    // give bold in monochrome, so 0x0E would come back as 0x0F.
    for (uint8_t attribute : {0x07, 0x0F, 0x01, 0x09, 0x70}) {
        VTermScreenCell cell = show(renditions::sgr(attribute, true) + "X");
        EXPECT_EQ(renditions::attribute_of(screen, cell, true), attribute) << int(attribute);
    }
}

TEST_F(VtermCell, OtherColoursGoToTheNearestOfTheSixteen) {
    struct ColourCase {
        std::string sgr;
        uint8_t attribute;
    };
    // A colour left unset counts as 7 on 0: the brown background alone gives 0x67, and reverse
    // turns 0x07 into 0x70. Bold adds 8 to the foreground, so red 4 becomes 0x0C.
    const ColourCase cases[] = {
        {"\x1b[38;2;250;250;80m", 0x0E},  // near yellow
        {"\x1b[38;2;0;0;160m", 0x01},
        {"\x1b[48;2;170;90;0m", 0x67},    // brown background, default foreground
        {"\x1b[38;5;196m", 0x04},         // the 256-colour cube's red is nearer dark red
        {"\x1b[1;31m", 0x0C},             // bold lights the foreground
        {"\x1b[7m", 0x70},                // reverse swaps
    };
    // The message drops the leading escape byte, so a failure prints the sequence as text instead
    // of recolouring the terminal.
    for (const ColourCase& c : cases)
        EXPECT_EQ(renditions::attribute_of(screen, show(c.sgr + "X"), false), c.attribute) << c.sgr.substr(1);
}

TEST_F(VtermCell, CharactersComeBackInCodePage437) {
    struct CharacterCase {
        std::string shown;
        uint8_t character;
    };
    // Showing nothing leaves the cell unwritten, which reads as a blank; a character outside the
    // code page becomes a question mark.
    const CharacterCase cases[] = {
        {"A", 'A'}, {"", ' '}, {"\xE2\x95\x94", 0xC9}, {"\xC3\xA9", 0x82}, {"\xE4\xB8\x80", '?'},
    };
    for (const CharacterCase& c : cases) EXPECT_EQ(renditions::character_of(show(c.shown)), c.character) << c.shown;
}

}  // namespace
