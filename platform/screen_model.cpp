#include "platform/screen_model.h"

#include <cstring>

namespace {
constexpr uint16_t blank(uint8_t attribute) { return static_cast<uint16_t>(attribute << 8 | ' '); }
}  // namespace

void ScreenModel::clear() {
    for (int c = 0; c < columns_; ++c) lines_[0][c] = blank(attribute_);
    for (int r = 1; r < rows_; ++r) std::memcpy(lines_[r], lines_[0], sizeof lines_[0][0] * columns_);
    top_ = row_ = column_ = 0;
}

void ScreenModel::clear_to_end_of_row() {
    for (int c = column_; c < columns_; ++c) line(row_)[c] = blank(attribute_);
}

void ScreenModel::scroll_up() {
    top_ = top_ + 1 < rows_ ? top_ + 1 : 0;
    for (int c = 0; c < columns_; ++c) line(rows_ - 1)[c] = blank(attribute_);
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
    ++column_;
    if (column_ >= columns_) {
        column_ = 0;
        line_feed();
    }
}

void ScreenModel::write(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = static_cast<uint8_t>(bytes[i]);
        if (b == 13)
            column_ = 0;
        else if (b == 10)
            line_feed();
        else if (b == 7)
            continue;
        else
            write_glyph(b);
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
    int row = offset / 2 / kColumns, column = offset / 2 % kColumns;
    if (row >= rows_ || column >= columns_) return 0;
    return line(row)[column];
}

void ScreenModel::set_cell_at_offset(uint16_t offset, uint16_t value) {
    int row = offset / 2 / kColumns, column = offset / 2 % kColumns;
    if (row >= rows_ || column >= columns_) return;
    line(row)[column] = value;
}

void ScreenModel::resize(int rows, int columns) {
    rows = rows < 1 ? 1 : (rows > kMaxRows ? kMaxRows : rows);
    columns = columns < 1 ? 1 : (columns > kMaxColumns ? kMaxColumns : columns);
    // Fewer rows than the cursor's: the top rows go, as a terminal pushes them off.
    int shift = row_ >= rows ? row_ - rows + 1 : 0;
    // The rows in screen order from the start of the store, the scroll undone.
    static uint16_t kept[kMaxRows][kMaxColumns];
    int keep = rows_ - shift < rows ? rows_ - shift : rows;
    for (int r = 0; r < keep; ++r) std::memcpy(kept[r], line(r + shift), sizeof lines_[0][0] * columns_);
    for (int r = 0; r < rows; ++r) {
        int from = r < keep ? columns_ : 0;
        if (r < keep) std::memcpy(lines_[r], kept[r], sizeof lines_[0][0] * columns_);
        for (int c = from; c < columns; ++c) lines_[r][c] = blank(attribute_);
    }
    top_ = 0;
    row_ -= shift;
    rows_ = rows;
    columns_ = columns;
    move_to(row_, column_);
}

void ScreenModel::row_text(int row, char* buffer, size_t capacity) const {
    if (capacity == 0) return;
    size_t length = 0;
    for (int c = 0; c < columns_ && length + 1 < capacity; ++c) buffer[length++] = static_cast<char>(character(row, c));
    while (length && buffer[length - 1] == ' ') --length;
    buffer[length] = 0;
}
