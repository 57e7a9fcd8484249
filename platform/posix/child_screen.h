// What children write, shown on the terminal and read into the screen model.  libvterm's
// terminal state interprets it; the cells it reports go into PC cells of our own, whose rows
// are reached through a table, so that a scroll moves row numbers instead of cells.  The
// cells start as the screen model's when output first comes and go back into it once, at the
// end, and plain text that scrolls away unseen is not interpreted, so a flood of output costs
// little more than looking at its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <vterm.h>

#include "platform/posix/renditions.h"

namespace host {

class ChildScreen {
public:
    ChildScreen() = default;
    ~ChildScreen() { finish(); }
    ChildScreen(const ChildScreen&) = delete;
    ChildScreen& operator=(const ChildScreen&) = delete;

    // Onto the terminal and into the terminal model.
    void show(const char* bytes, size_t length);
    // The window changed size (the screen model already has the new one).
    void resize();
    // The cells and the cursor back into the screen model, if anything was shown.  A child
    // that ended on the alternate screen leaves the main one, as the terminal shows it once
    // its modes are put back.
    void finish();
    // The child ended on the alternate screen: the terminal is to be drawn again whole.
    bool left_alternate() const { return left_alternate_; }

private:
    static int on_glyph(VTermGlyphInfo* info, VTermPos position, void* user);
    static int on_scroll(VTermRect rect, int downward, int rightward, void* user);
    static int on_move(VTermRect destination, VTermRect source, void* user);
    static int on_erase(VTermRect rect, int selective, void* user);
    static int on_pen_reset(void* user);
    static int on_pen(VTermAttr attribute, VTermValue* value, void* user);
    static int on_property(VTermProp property, VTermValue* value, void* user);
    static int on_resize(int rows, int columns, VTermPos* delta, void* user);

    void start();
    // Plain text is interpreted only once it is known what of it stays on the screen: text
    // that later lines push off the top is never drawn into the cells.
    void take_plain(const char* bytes, size_t length);
    void interpret_pending();
    // A cell as the screen model takes it: the PC cell the core sees, and what the terminal
    // shows there (no look: a PC cell of kov's own, from before the child).
    struct Cell {
        uint16_t pc;
        bool has_look;
        CellLook look;
    };
    Cell& at(int row, int column) { return cells_[static_cast<size_t>(rows_of_[row] * columns_ + column)]; }
    // An erased cell: no characters in the pen's colours and renditions, as libvterm's screen
    // erases.
    Cell blank() const;
    void fill(VTermRect rect, const Cell& value);
    void pen_changed();

    VTerm* terminal_ = nullptr;
    VTermState* state_ = nullptr;
    int rows_ = 0, columns_ = 0;
    std::vector<Cell> cells_;
    std::vector<int> rows_of_;           // screen row -> row in cells_
    std::vector<Cell> primary_;          // the main screen while the alternate one is shown
    VTermPos primary_cursor_{0, 0};      // and its cursor
    renditions::Pen pen_;
    uint8_t attribute_ = 0x07;           // the pen's
    CellLook pen_look_{};                // the pen's colours and renditions
    bool plain_ = true;                  // nothing but text and line ends has come so far
    std::string pending_;                // plain text not interpreted yet
    int pending_lines_ = 0;              // its line feeds
    bool cut_ = false;                   // pending_ follows text pushed off the screen
    bool left_alternate_ = false;
};

}  // namespace host
