// What a child writes, read into the screen model, against libvterm's own screen fed the same
// bytes: every cell and the cursor agree, whatever pieces the output arrives in, through
// floods whose early lines are never interpreted, wrapping, scroll regions, the alternate
// screen and line insertion.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/posix/child_screen.h"
#include "platform/posix/host.h"
#include "platform/posix/renditions.h"

namespace {

// Both the model and the reference get this size, so a flood of more than 24 ended lines scrolls.
// After lines(3000, "\r\n") the numbers 2977 to 3000 fill the first 24 rows and the cursor waits
// on the empty last one.
constexpr int kRows = 25;
constexpr int kColumns = 80;

// Each line is text, its number from 1, then end: lines(2, "\r\n", "ab") gives "ab1\r\nab2\r\n".
// The numbers make a line that lands on the wrong row show up as a difference.
std::string lines(int count, const std::string& end, const std::string& text = "") {
    std::string result;
    for (int i = 1; i <= count; ++i) result += text + std::to_string(i) + end;
    return result;
}

struct OutputCase {
    const char* name;
    std::string bytes;
};

// The child's output goes to standard output too: away from the test's report meanwhile.
class QuietOutput {
public:
    // The duplicate must be taken before dup2 replaces standard output, or there would be nothing
    // to restore. Closing null afterwards is harmless, since descriptor 1 keeps /dev/null open by
    // itself.
    QuietOutput() : saved_(dup(STDOUT_FILENO)) {
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
    ~QuietOutput() {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
    }

private:
    // Owned by this object: the real standard output, held until the destructor puts it back.
    int saved_;
};

TEST(ChildScreen, CellsAndCursorAsLibvtermScreenHasThem) {
    // In the wrapping case 150 letters and a one- or two-digit number take 80 cells of one row and
    // 71 or 72 of the next. In the scroll region case 80 lines pass through rows 5 to 10, leaving
    // 76 to 80 and an empty row, while "top" must stay where it was.
    const OutputCase cases[] = {
        {"a flood of short lines", lines(3000, "\r\n")},
        {"line feeds that keep the column", lines(200, "\n", "ab")},
        {"lines that wrap", lines(60, "\r\n", std::string(150, 'w'))},
        {"colours after a flood", lines(100, "\r\n") + "\x1b[1;31mred\x1b[44m on blue\x1b[0m plain\r\n" + lines(5, "\r\n")},
        {"a flood inside a scroll region", "top\x1b[5;10r\x1b[5;1H" + lines(80, "\r\n") + "\x1b[r\x1b[20;1Hbelow"},
        {"the alternate screen and back", lines(30, "\r\n") + "\x1b[?1049h\x1b[Halt\r\n" + lines(40, "\r\n") + "\x1b[?1049l"},
        {"lines and characters inserted and deleted",
         lines(30, "\r\n") + "\x1b[3;1H\x1b[2L\x1b[6;1H\x1b[3M\x1b[10;5H\x1b[4@ins\x1b[12;1H\x1b[2P\x1b[K"},
        {"tabs, backspaces and bells in a flood", lines(90, "\r\n", "a\tb\bc\a")},
        {"erasing in the reverse rendition", lines(40, "\r\n") + "\x1b[7m\x1b[2J\x1b[5;5Hx\x1b[J\x1b[0m"},
        {"wide characters and box drawing", lines(70, "\r\n", "\xe4\xb8\xad|\xe2\x95\x94|")},
        {"combining marks, emoji and the euro",
         lines(10, "\r\n", "e\xcc\x81" "a\xcc\x88\xcc\xa3|\xf0\x9f\x98\x80|\xe2\x82\xac|")},
        {"256 colours, truecolor and renditions",
         lines(5, "\r\n") + "\x1b[38;5;208mo\x1b[48;5;27mb\x1b[38;2;1;2;3;48;2;250;128;7mt\x1b[0m\x1b[3;9;5mi"
         "\x1b[4:3mc\x1b[21md\x1b[0;1;92;104mB\x1b[48;5;52m\x1b[K\x1b[0m\r\n"},
    };
    QuietOutput quiet;
    for (const OutputCase& output : cases) {
        // Pieces of one byte cut every escape sequence and multi-byte character apart, and pieces
        // of seven cut them at shifting places. At 4096 the short cases arrive whole, while the
        // 16893 bytes of the first flood take five pieces.
        for (size_t piece : {size_t{1}, size_t{7}, size_t{4096}}) {
            SCOPED_TRACE(std::string(output.name) + ", in pieces of " + std::to_string(piece));
            // The model is not created here, so size, attribute and contents are set anew before
            // each round; otherwise the previous round's cells could be compared.
            ScreenModel& model = host::screen();
            model.resize(kRows, kColumns);
            model.set_attribute(0x07);
            model.clear();
            {
                // The inner block destroys the child before the model is read, so whatever its
                // destructor still does is part of the comparison.
                host::ChildScreen child;
                for (size_t at = 0; at < output.bytes.size(); at += piece)
                    child.show(output.bytes.data() + at, std::min(piece, output.bytes.size() - at));
            }
            // A fresh reference for each round takes all the bytes in one write. UTF-8 and the
            // alternate screen must be enabled before that write, or libvterm would read
            // multi-byte characters as single bytes and have no second buffer to switch to.
            VTerm* reference = vterm_new(kRows, kColumns);
            vterm_set_utf8(reference, 1);
            VTermScreen* screen = vterm_obtain_screen(reference);
            vterm_screen_enable_altscreen(screen, 1);
            vterm_screen_reset(screen, 1);
            vterm_input_write(reference, output.bytes.data(), output.bytes.size());
            // Limits the report of one round. The limit is tested between cells and one cell can
            // add two differences, so the count can end at four.
            int differences = 0;
            for (int row = 0; row < kRows && differences < 3; ++row) {
                for (int column = 0; column < kColumns && differences < 3; ++column) {
                    VTermScreenCell cell;
                    vterm_screen_get_cell(screen, VTermPos{row, column}, &cell);
                    // The attribute is the high byte and the character the low one: attribute 07h
                    // with "A" gives 0741h.
                    uint16_t expected = static_cast<uint16_t>(renditions::attribute_of(screen, cell, false) << 8 |
                                                              renditions::character_of(cell));
                    if (model.cell(row, column) != expected) {
                        ++differences;
                        ADD_FAILURE() << "row " << row << " column " << column << ": " << std::hex
                                      << model.cell(row, column) << " where libvterm has " << expected;
                    }
                    // What the terminal shows, whole: a cell the child never wrote stays kov's
                    // blank; every other has libvterm's characters, width, colours, renditions.
                    const CellLook* look = model.look(row, column);
                    CellLook wanted = renditions::look_of(cell);
                    // Without a look the cell passes only if libvterm has no character there and
                    // both colours are the default. The continue below keeps the null pointer from
                    // being dereferenced.
                    if (!look) {
                        if (wanted.characters[0] != 0 || wanted.foreground != CellLook::kDefaultColour ||
                            wanted.background != CellLook::kDefaultColour) {
                            ++differences;
                            ADD_FAILURE() << "row " << row << " column " << column << ": no look where libvterm has "
                                          << renditions::sgr(wanted, false).substr(1)
                                          << renditions::characters_of(wanted);
                        }
                        continue;
                    }
                    // The whole character array is compared, so the slots after a cell's last
                    // character must agree too.
                    bool same = std::equal(look->characters, look->characters + CellLook::kMaxCharacters,
                                           wanted.characters) &&
                                look->width == wanted.width && look->foreground == wanted.foreground &&
                                look->background == wanted.background && look->renditions == wanted.renditions &&
                                look->underline == wanted.underline;
                    if (!same) {
                        ++differences;
                        ADD_FAILURE() << "row " << row << " column " << column << ": "
                                      << renditions::sgr(*look, false).substr(1) << renditions::characters_of(*look)
                                      << " width " << int{look->width} << " where libvterm has "
                                      << renditions::sgr(wanted, false).substr(1) << renditions::characters_of(wanted)
                                      << " width " << int{wanted.width};
                    }
                }
            }
            // The cursor is checked even when the cell loops stopped early. These expectations do
            // not leave the test on failure, so vterm_free is still reached.
            VTermPos cursor;
            vterm_state_get_cursorpos(vterm_obtain_state(reference), &cursor);
            EXPECT_EQ(model.row(), cursor.row);
            EXPECT_EQ(model.column(), cursor.col);
            vterm_free(reference);
        }
    }
}

}  // namespace
