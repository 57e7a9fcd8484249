// A PC text screen of character cells and a cursor, fed with everything the shell shows:
// 80x25 as the PC's, or the size of the window it stands for.  The POSIX backend keeps one
// beside the real terminal (and lets a child's output into it), the unit tests' fake
// platform uses one as its screen.
#pragma once

#include <cstddef>
#include <cstdint>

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
    void set_cell(int row, int column, uint16_t value) { line(row)[column] = value; }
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
    uint16_t* line(int row) { return lines_[top_ + row < rows_ ? top_ + row : top_ + row - rows_]; }
    const uint16_t* line(int row) const { return lines_[top_ + row < rows_ ? top_ + row : top_ + row - rows_]; }

    uint16_t lines_[kMaxRows][kMaxColumns];
    int top_ = 0;
    int rows_ = kRows;
    int columns_ = kColumns;
    int row_ = 0;
    int column_ = 0;
    uint8_t attribute_ = 0x07;
};
