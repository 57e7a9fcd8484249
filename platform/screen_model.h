// A PC text screen of character cells and a cursor, fed with everything the shell shows:
// 80x25 as the PC's, or the size of the window it stands for.  The POSIX backend keeps one
// beside the real terminal (and lets a child's output into it), the unit tests' fake
// platform uses one as its screen.
#pragma once

#include <cstddef>
#include <cstdint>

// What a terminal shows in a cell beyond the PC's byte and attribute: the characters (a base
// and the marks combined with it), the width, the full colours and the renditions, as a
// program's output left them.  A cell kov writes itself has no look: its byte and attribute
// say all of it.
struct CellLook {
    static constexpr int kMaxCharacters = 6;
    static constexpr uint32_t kDefaultColour = 0;        // the terminal's own
    static constexpr uint32_t kIndexed = 0x01000000;     // | one of the 256
    static constexpr uint32_t kRgb = 0x02000000;         // | 0xRRGGBB
    enum Rendition : uint8_t { bold = 1, italic = 2, blink = 4, reverse = 8, strike = 16 };

    // No initialisers, so that the model's thousands of them cost nothing until used:
    // CellLook{} is a blank of width 0, and every look made sets its width.
    uint32_t characters[kMaxCharacters];  // Unicode, ended by 0 unless full; none: a blank
    uint32_t foreground, background;
    uint8_t width;       // 1; 2: a wide character, whose right half is the next cell, of width 0
    uint8_t renditions;  // Rendition bits
    uint8_t underline;   // 0 none, 1 single, 2 double, 3 curly
};

class ScreenModel {
public:
    static constexpr int kRows = 25;
    static constexpr int kColumns = 80;
    // The largest window followed (cursor positions are bytes); a larger one shows this much.
    static constexpr int kMaxRows = 255;
    static constexpr int kMaxColumns = 255;

    ScreenModel() { clear(); }

    // Blank cells in the current attribute, cursor to the top left corner.
    void clear();
    void clear_to_end_of_row();

    // Console output semantics: 13 to column 0, 10 down one row (column kept), 7 ignored
    // here (the bell is not a glyph), other bytes drawn; wraps past the last column and
    // scrolls past the last row.
    void write(const char* bytes, size_t length);
    void write_glyph(uint8_t character);
    void line_feed();

    void set_foreground(uint8_t colour) { attribute_ = static_cast<uint8_t>((attribute_ & 0xF0) | (colour & 0x0F)); }
    void set_attribute(uint8_t attribute) { attribute_ = attribute; }
    uint8_t attribute() const { return attribute_; }

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // A new size (clamped to 1..kMax): the cells that still fit stay, the others are blank;
    // the cursor stays inside.
    void resize(int rows, int columns);

    // 0-based.
    int row() const { return row_; }
    int column() const { return column_; }
    void move_to(int row, int column);

    uint16_t cell(int row, int column) const { return line(row)[column]; }
    void set_cell(int row, int column, uint16_t value) {
        line(row)[column] = value;
        looked(row)[column] = false;
    }
    // The look of a cell a program's output left, none for a cell written as a PC cell.
    const CellLook* look(int row, int column) const {
        return looked(row)[column] ? &looks(row)[column] : nullptr;
    }
    void set_cell(int row, int column, uint16_t value, const CellLook& look) {
        line(row)[column] = value;
        looked(row)[column] = true;
        looks(row)[column] = look;
    }
    uint8_t character(int row, int column) const { return static_cast<uint8_t>(cell(row, column) & 0xFF); }
    uint8_t attribute_at(int row, int column) const { return static_cast<uint8_t>(cell(row, column) >> 8); }

    // Cell access by the byte offset of PC screen memory (row * 160 + column * 2): the PC's
    // 80 columns, whatever the model's width; a cell outside the model reads as 0.
    uint16_t cell_at_offset(uint16_t offset) const;
    void set_cell_at_offset(uint16_t offset, uint16_t value);

    // One row's characters, trailing blanks dropped (tests and dumps).
    void row_text(int row, char* buffer, size_t capacity) const;

    bool block_cursor = false;

private:
    void scroll_up();
    // Screen row 0 is stored at top_, so a scroll moves no cells.
    int stored(int row) const { return top_ + row < rows_ ? top_ + row : top_ + row - rows_; }
    uint16_t* line(int row) { return lines_[stored(row)]; }
    const uint16_t* line(int row) const { return lines_[stored(row)]; }
    bool* looked(int row) { return looked_[stored(row)]; }
    const bool* looked(int row) const { return looked_[stored(row)]; }
    CellLook* looks(int row) { return looks_[stored(row)]; }
    const CellLook* looks(int row) const { return looks_[stored(row)]; }
    void plain_from(int row, int column);  // the cells from there to the row's end lose their looks

    uint16_t lines_[kMaxRows][kMaxColumns];
    // Beside each cell: whether it has a look, and the look (read only where it has one).
    bool looked_[kMaxRows][kMaxColumns];
    CellLook looks_[kMaxRows][kMaxColumns];
    int top_ = 0;
    int rows_ = kRows;
    int columns_ = kColumns;
    int row_ = 0;
    int column_ = 0;
    uint8_t attribute_ = 0x07;
};
