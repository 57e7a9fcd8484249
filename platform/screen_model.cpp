#include "platform/screen_model.h"

#include <cstring>

namespace {
constexpr uint16_t blank(uint8_t attribute) { return static_cast<uint16_t>(attribute << 8 | ' '); }
}  // namespace

void ScreenModel::clear() {
    for (auto& cell : lines_[0]) cell = blank(attribute_);
    for (int r = 1; r < kRows; ++r) std::memcpy(lines_[r], lines_[0], sizeof lines_[0]);
    top_ = row_ = column_ = 0;
}

void ScreenModel::clear_to_end_of_row() {
    for (int c = column_; c < kColumns; ++c) line(row_)[c] = blank(attribute_);
}

void ScreenModel::scroll_up() {
    top_ = top_ + 1 < kRows ? top_ + 1 : 0;
    for (int c = 0; c < kColumns; ++c) line(kRows - 1)[c] = blank(attribute_);
}

void ScreenModel::line_feed() {
    if (row_ == kRows - 1)
        scroll_up();
    else
        ++row_;
}

void ScreenModel::write_glyph(uint8_t character) {
    if (column_ >= kColumns) {
        column_ = 0;
        line_feed();
    }
    line(row_)[column_] = static_cast<uint16_t>(attribute_ << 8 | character);
    ++column_;
    if (column_ >= kColumns) {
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
    if (row >= kRows) row = kRows - 1;
    if (column < 0) column = 0;
    if (column >= kColumns) column = kColumns - 1;
    row_ = row;
    column_ = column;
}

uint16_t ScreenModel::cell_at_offset(uint16_t offset) const {
    unsigned index = offset / 2;
    if (index >= kRows * kColumns) return 0;
    return line(static_cast<int>(index / kColumns))[index % kColumns];
}

void ScreenModel::set_cell_at_offset(uint16_t offset, uint16_t value) {
    unsigned index = offset / 2;
    if (index >= kRows * kColumns) return;
    line(static_cast<int>(index / kColumns))[index % kColumns] = value;
}

void ScreenModel::row_text(int row, char* buffer, size_t capacity) const {
    if (capacity == 0) return;
    size_t length = 0;
    for (int c = 0; c < kColumns && length + 1 < capacity; ++c) buffer[length++] = static_cast<char>(character(row, c));
    while (length && buffer[length - 1] == ' ') --length;
    buffer[length] = 0;
}
