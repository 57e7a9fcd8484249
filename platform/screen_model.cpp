/*
 * Keeps the text screen as a ring of rows: top_ marks the stored row shown first, and line(),
 * looked() and looks() turn a screen row into its stored one, so a scroll moves top_ and blanks
 * one row. Bytes enter through write or write_glyph, which wrap and scroll by way of line_feed.
 * Glyphs and blanks clear a cell's looked_ flag but leave its old entry in looks_, which counts
 * only where the flag is set. resize lays the rows out afresh from stored row 0.
 */
#include "platform/screen_model.h"

#include <cstring>

namespace {
// Attribute in the high byte, character in the low one: 0x07 gives 0x0720.
constexpr uint16_t blank(uint8_t attribute) { return static_cast<uint16_t>(attribute << 8 | ' '); }
}  // namespace

void ScreenModel::plain_from(int row, int column) {
    if (column < columns_) std::memset(looked(row) + column, 0, sizeof looked_[0][0] * (columns_ - column));
}

void ScreenModel::clear() {
    // Stored rows are filled directly, not through line(), since they all end up alike and top_
    // goes back to 0 below.
    for (int c = 0; c < columns_; ++c) lines_[0][c] = blank(attribute_);
    for (int r = 1; r < rows_; ++r) std::memcpy(lines_[r], lines_[0], sizeof lines_[0][0] * columns_);
    for (int r = 0; r < rows_; ++r) std::memset(looked_[r], 0, sizeof looked_[0][0] * columns_);
    top_ = row_ = column_ = 0;
}

void ScreenModel::clear_to_end_of_row() {
    for (int c = column_; c < columns_; ++c) line(row_)[c] = blank(attribute_);
    plain_from(row_, column_);
}

void ScreenModel::scroll_up() {
    // The old first row becomes the last: with 25 rows and top_ at 0, top_ turns 1 and screen row
    // 24 maps to stored row 0. This must precede the blanking, or the wrong row is wiped.
    top_ = top_ + 1 < rows_ ? top_ + 1 : 0;
    for (int c = 0; c < columns_; ++c) line(rows_ - 1)[c] = blank(attribute_);
    plain_from(rows_ - 1, 0);
}

void ScreenModel::line_feed() {
    if (row_ >= rows_ - 1)
        scroll_up();
    else
        ++row_;
}

void ScreenModel::write_glyph(uint8_t character) {
    if (column_ >= columns_) {
        column_ = 0;
        line_feed();
    }
    line(row_)[column_] = static_cast<uint16_t>(attribute_ << 8 | character);
    looked(row_)[column_] = false;
    ++column_;
    // The wrap follows the last column at once, so a glyph in the bottom right corner already
    // scrolls.
    if (column_ >= columns_) {
        column_ = 0;
        line_feed();
    }
}

namespace {
constexpr bool is_control(uint8_t b) { return b == 13 || b == 10 || b == 7; }
}  // namespace

void ScreenModel::write(const char* bytes, size_t length) {
    size_t i = 0;
    while (i < length) {
        uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (is_control(b)) {
            if (b == 13) column_ = 0;
            if (b == 10) line_feed();
            ++i;
            continue;
        }
        // The glyphs up to the next control byte or the row's end go into one row, as
        // write_glyph would put them one by one.
        if (column_ >= columns_) {
            column_ = 0;
            line_feed();
        }
        // Fetched after the wrap, since a scroll changes what row_ maps to; the loop below feeds
        // no line, so both pointers hold.
        uint16_t* cells = line(row_);
        bool* looked_cells = looked(row_);
        const uint16_t attribute = static_cast<uint16_t>(attribute_ << 8);
        // At least one byte is taken here, as the first is no control and column_ is inside the
        // row, so the outer loop advances.
        while (i < length && column_ < columns_ && !is_control(b = static_cast<uint8_t>(bytes[i]))) {
            looked_cells[column_] = false;
            cells[column_++] = static_cast<uint16_t>(attribute | b);
            ++i;
        }
        if (column_ >= columns_) {
            column_ = 0;
            line_feed();
        }
    }
}

void ScreenModel::move_to(int row, int column) {
    if (row < 0) row = 0;
    if (row >= rows_) row = rows_ - 1;
    if (column < 0) column = 0;
    if (column >= columns_) column = columns_ - 1;
    row_ = row;
    column_ = column;
}

uint16_t ScreenModel::cell_at_offset(uint16_t offset) const {
    // Offset 162 is cell 81, so row 1, column 1; an odd offset falls in the same cell as the even
    // one before it.
    int row = offset / 2 / kColumns, column = offset / 2 % kColumns;
    if (row >= rows_ || column >= columns_) return 0;
    return line(row)[column];
}

void ScreenModel::set_cell_at_offset(uint16_t offset, uint16_t value) {
    int row = offset / 2 / kColumns, column = offset / 2 % kColumns;
    if (row >= rows_ || column >= columns_) return;
    set_cell(row, column, value);
}

void ScreenModel::resize(int rows, int columns) {
    rows = rows < 1 ? 1 : (rows > kMaxRows ? kMaxRows : rows);
    columns = columns < 1 ? 1 : (columns > kMaxColumns ? kMaxColumns : columns);
    // Fewer rows than the cursor's: the top rows go, as a terminal pushes them off.
    int shift = row_ >= rows ? row_ - rows + 1 : 0;
    // The rows in screen order from the start of the store, the scroll undone.
    static uint16_t kept[kMaxRows][kMaxColumns];
    static bool kept_looked[kMaxRows][kMaxColumns];
    // Over two megabytes, too much for many stacks; being static, it is shared by all models, so
    // two resizes must not overlap.
    static CellLook kept_looks[kMaxRows][kMaxColumns];
    // From 25 rows to 10 with the cursor in row 24, shift is 15 and rows 15 to 24 stay.
    int keep = rows_ - shift < rows ? rows_ - shift : rows;
    int width = columns_ < columns ? columns_ : columns;
    for (int r = 0; r < keep; ++r) {
        std::memcpy(kept[r], line(r + shift), sizeof lines_[0][0] * columns_);
        std::memcpy(kept_looked[r], looked(r + shift), sizeof looked_[0][0] * width);
        for (int c = 0; c < width; ++c)
            if (kept_looked[r][c]) kept_looks[r][c] = looks(r + shift)[c];
    }
    for (int r = 0; r < rows; ++r) {
        int from = r < keep ? columns_ : 0;
        if (r < keep) {
            std::memcpy(lines_[r], kept[r], sizeof lines_[0][0] * columns_);
            std::memcpy(looked_[r], kept_looked[r], sizeof looked_[0][0] * width);
            for (int c = 0; c < width; ++c)
                if (kept_looked[r][c]) looks_[r][c] = kept_looks[r][c];
        }
        for (int c = from; c < columns; ++c) lines_[r][c] = blank(attribute_);
        int plain = r < keep ? width : 0;
        if (plain < columns) std::memset(looked_[r] + plain, 0, sizeof looked_[0][0] * (columns - plain));
    }
    // The layout changes only now, because line() and looked() above still needed the old top_ and
    // rows_.
    top_ = 0;
    row_ -= shift;
    rows_ = rows;
    columns_ = columns;
    move_to(row_, column_);
}

void ScreenModel::row_text(int row, char* buffer, size_t capacity) const {
    if (capacity == 0) return;
    size_t length = 0;
    // One byte stays free for the closing 0.
    for (int c = 0; c < columns_ && length + 1 < capacity; ++c) buffer[length++] = static_cast<char>(character(row, c));
    while (length && buffer[length - 1] == ' ') --length;
    buffer[length] = 0;
}
