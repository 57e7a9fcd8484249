#include "platform/posix/child_screen.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "platform/posix/host.h"

namespace host {

namespace {

// One terminal model serves every child in turn, reset for each: making one afresh costs more
// than a short command.
VTerm* shared_terminal = nullptr;

}  // namespace

void ChildScreen::start() {
    const ScreenModel& model = screen();
    rows_ = model.rows();
    columns_ = model.columns();
    if (!shared_terminal) {
        shared_terminal = vterm_new(rows_, columns_);
        vterm_set_utf8(shared_terminal, 1);
    }
    terminal_ = shared_terminal;
    state_ = vterm_obtain_state(terminal_);
    vterm_state_set_callbacks(state_, nullptr, nullptr);
    int old_rows, old_columns;
    vterm_get_size(terminal_, &old_rows, &old_columns);
    if (old_rows != rows_ || old_columns != columns_) vterm_set_size(terminal_, rows_, columns_);
    vterm_state_reset(state_, 1);

    cells_.resize(static_cast<size_t>(rows_ * columns_));
    rows_of_.resize(static_cast<size_t>(rows_));
    for (int row = 0; row < rows_; ++row) {
        rows_of_[row] = row;
        for (int column = 0; column < columns_; ++column) {
            const CellLook* look = model.look(row, column);
            Cell& cell = at(row, column);
            cell.pc = model.cell(row, column);
            cell.has_look = look != nullptr;
            if (look) cell.look = *look;
        }
    }
    primary_.clear();
    static const VTermStateCallbacks callbacks = {
        on_glyph, nullptr, on_scroll, on_move, on_erase, on_pen_reset, on_pen, on_property, nullptr, on_resize, nullptr};
    vterm_state_set_callbacks(state_, &callbacks, this);
    on_pen_reset(this);
    // The children start in the terminal's own rendition, at the model's cursor.
    std::string cursor = "\x1b[" + std::to_string(model.row() + 1) + ";" + std::to_string(model.column() + 1) + "H";
    vterm_input_write(terminal_, cursor.data(), cursor.size());
}

namespace {

// Text, and controls that move only within a row or down: the bell, backspace, tab, line feed
// and carriage return.  Everything else may change more than the cells it writes.
bool plain(const char* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        unsigned char byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 && byte != '\a' && byte != '\b' && byte != '\t' && byte != '\n' && byte != '\r') return false;
        // The C1 controls, as UTF-8.
        if (byte == 0xC2 && i + 1 < length && static_cast<unsigned char>(bytes[i + 1]) < 0xA0) return false;
    }
    return true;
}

}  // namespace

void ChildScreen::show(const char* bytes, size_t length) {
    write_all(STDOUT_FILENO, bytes, length);
    if (!terminal_) start();
    if (plain_ && plain(bytes, length)) {
        take_plain(bytes, length);
        return;
    }
    plain_ = false;
    interpret_pending();
    vterm_input_write(terminal_, bytes, length);
}

void ChildScreen::take_plain(const char* bytes, size_t length) {
    pending_.append(bytes, length);
    pending_lines_ += static_cast<int>(std::count(bytes, bytes + length, '\n'));
    // Once the text holds twice the screen's rows of lines, the first half of them ends with
    // the cursor on the bottom row, and the rows the second half leaves are all its own.
    if (pending_lines_ < 2 * rows_) return;
    size_t at = pending_.size();
    for (int seen = 0; seen <= rows_; ++seen) at = pending_.rfind('\n', at - 1);
    if (at == 0 || pending_[at - 1] != '\r') {
        interpret_pending();  // a line feed alone keeps its column, which only interpreting knows
        return;
    }
    pending_.erase(0, at + 1);
    pending_lines_ = rows_;
    cut_ = true;
}

void ChildScreen::interpret_pending() {
    if (cut_) {
        std::string bottom = "\x1b[" + std::to_string(rows_) + ";1H";
        vterm_input_write(terminal_, bottom.data(), bottom.size());
        cut_ = false;
    }
    vterm_input_write(terminal_, pending_.data(), pending_.size());
    pending_.clear();
    pending_lines_ = 0;
}

void ChildScreen::resize() {
    if (!terminal_) return;
    interpret_pending();
    vterm_set_size(terminal_, screen().rows(), screen().columns());
}

void ChildScreen::finish() {
    if (!terminal_) return;
    interpret_pending();
    vterm_state_set_callbacks(state_, nullptr, nullptr);
    ScreenModel& model = screen();
    VTermPos cursor;
    vterm_state_get_cursorpos(state_, &cursor);
    if (!primary_.empty()) {
        cells_ = primary_;
        for (int row = 0; row < rows_; ++row) rows_of_[row] = row;
        cursor = primary_cursor_;
        left_alternate_ = true;
    }
    if (rows_ != model.rows() || columns_ != model.columns()) model.resize(rows_, columns_);
    for (int row = 0; row < rows_; ++row)
        for (int column = 0; column < columns_; ++column) {
            const Cell& cell = at(row, column);
            if (cell.has_look)
                model.set_cell(row, column, cell.pc, cell.look);
            else
                model.set_cell(row, column, cell.pc);
        }
    model.move_to(cursor.row, cursor.col);
    terminal_ = nullptr;
    state_ = nullptr;
}

ChildScreen::Cell ChildScreen::blank() const {
    return Cell{static_cast<uint16_t>(attribute_ << 8 | ' '), true, pen_look_};
}

void ChildScreen::fill(VTermRect rect, const Cell& value) {
    for (int row = std::max(rect.start_row, 0); row < std::min(rect.end_row, rows_); ++row)
        for (int column = std::max(rect.start_col, 0); column < std::min(rect.end_col, columns_); ++column)
            at(row, column) = value;
}

int ChildScreen::on_glyph(VTermGlyphInfo* info, VTermPos position, void* user) {
    auto* self = static_cast<ChildScreen*>(user);
    if (position.row < 0 || position.row >= self->rows_ || position.col < 0 || position.col >= self->columns_) return 1;
    uint8_t character = renditions::character_of(info->chars[0]);
    Cell& cell = self->at(position.row, position.col);
    cell = Cell{static_cast<uint16_t>(self->attribute_ << 8 | character), true, self->pen_look_};
    for (int i = 0; i < CellLook::kMaxCharacters && info->chars[i]; ++i) cell.look.characters[i] = info->chars[i];
    cell.look.width = static_cast<uint8_t>(info->width > 1 ? 2 : 1);
    // The second half of a wide character is a blank cell to the PC, of width 0 to the terminal.
    for (int extra = 1; extra < info->width && position.col + extra < self->columns_; ++extra) {
        Cell& half = self->at(position.row, position.col + extra);
        half = Cell{static_cast<uint16_t>(self->attribute_ << 8 | ' '), true, self->pen_look_};
        half.look.width = 0;
    }
    return 1;
}

int ChildScreen::on_scroll(VTermRect rect, int downward, int rightward, void* user) {
    auto* self = static_cast<ChildScreen*>(user);
    if (rightward != 0 || rect.start_col != 0 || rect.end_col != self->columns_) return 0;  // cell by cell
    int height = rect.end_row - rect.start_row;
    if (std::abs(downward) >= height) {
        self->fill(rect, self->blank());
        return 1;
    }
    // Whole rows: the table turns, and the rows that come in are blanked.
    auto first = self->rows_of_.begin() + rect.start_row, last = self->rows_of_.begin() + rect.end_row;
    VTermRect vacated = rect;
    if (downward > 0) {
        std::rotate(first, first + downward, last);
        vacated.start_row = rect.end_row - downward;
    } else {
        std::rotate(first, last + downward, last);
        vacated.end_row = rect.start_row - downward;
    }
    self->fill(vacated, self->blank());
    return 1;
}

int ChildScreen::on_move(VTermRect destination, VTermRect source, void* user) {
    auto* self = static_cast<ChildScreen*>(user);
    int rows = destination.end_row - destination.start_row;
    int columns = destination.end_col - destination.start_col;
    // In the order that never overwrites a cell still to be read.
    bool backwards = destination.start_row > source.start_row ||
                     (destination.start_row == source.start_row && destination.start_col > source.start_col);
    for (int i = 0; i < rows; ++i) {
        int r = backwards ? rows - 1 - i : i;
        for (int j = 0; j < columns; ++j) {
            int c = backwards ? columns - 1 - j : j;
            self->at(destination.start_row + r, destination.start_col + c) =
                self->at(source.start_row + r, source.start_col + c);
        }
    }
    return 1;
}

int ChildScreen::on_erase(VTermRect rect, int, void* user) {
    auto* self = static_cast<ChildScreen*>(user);
    self->fill(rect, self->blank());
    return 1;
}

int ChildScreen::on_pen_reset(void* user) {
    auto* self = static_cast<ChildScreen*>(user);
    self->pen_ = renditions::Pen{};
    vterm_state_get_default_colors(self->state_, &self->pen_.foreground, &self->pen_.background);
    self->pen_changed();
    return 1;
}

int ChildScreen::on_pen(VTermAttr attribute, VTermValue* value, void* user) {
    auto* self = static_cast<ChildScreen*>(user);
    renditions::Pen& pen = self->pen_;
    switch (attribute) {
    case VTERM_ATTR_BOLD: pen.bold = value->boolean; break;
    case VTERM_ATTR_UNDERLINE: pen.underline_style = static_cast<uint8_t>(value->number); break;
    case VTERM_ATTR_ITALIC: pen.italic = value->boolean; break;
    case VTERM_ATTR_BLINK: pen.blink = value->boolean; break;
    case VTERM_ATTR_REVERSE: pen.reverse = value->boolean; break;
    case VTERM_ATTR_STRIKE: pen.strike = value->boolean; break;
    case VTERM_ATTR_FOREGROUND: pen.foreground = value->color; break;
    case VTERM_ATTR_BACKGROUND: pen.background = value->color; break;
    default: return 1;
    }
    pen.underline = pen.underline_style != 0;
    self->pen_changed();
    return 1;
}

void ChildScreen::pen_changed() {
    attribute_ = renditions::attribute_of(state_, pen_);
    pen_look_ = renditions::look_of(pen_);
}

int ChildScreen::on_property(VTermProp property, VTermValue* value, void* user) {
    auto* self = static_cast<ChildScreen*>(user);
    if (property != VTERM_PROP_ALTSCREEN) return 1;
    // The alternate screen (full-screen programs) starts blank; leaving it brings the main
    // screen back as it was.
    std::vector<Cell> ordered(self->cells_.size());
    for (int row = 0; row < self->rows_; ++row)
        for (int column = 0; column < self->columns_; ++column)
            ordered[static_cast<size_t>(row * self->columns_ + column)] = self->at(row, column);
    for (int row = 0; row < self->rows_; ++row) self->rows_of_[row] = row;
    if (value->boolean) {
        self->primary_ = ordered;
        vterm_state_get_cursorpos(self->state_, &self->primary_cursor_);
        self->fill(VTermRect{0, self->rows_, 0, self->columns_}, self->blank());
    } else if (!self->primary_.empty()) {
        self->cells_ = self->primary_;
        self->primary_.clear();
    }
    return 1;
}

int ChildScreen::on_resize(int rows, int columns, VTermPos* delta, void* user) {
    auto* self = static_cast<ChildScreen*>(user);
    // Fewer rows than the cursor's: the top rows go, as on the terminal and in the model.
    VTermPos cursor;
    vterm_state_get_cursorpos(self->state_, &cursor);
    int shift = cursor.row >= rows ? cursor.row - rows + 1 : 0;
    std::vector<Cell> cells(static_cast<size_t>(rows * columns), self->blank());
    for (int row = 0; row < rows && row + shift < self->rows_; ++row)
        for (int column = 0; column < std::min(columns, self->columns_); ++column)
            cells[static_cast<size_t>(row * columns + column)] = self->at(row + shift, column);
    // The main screen behind the alternate one takes the new size too (its rows cut as the
    // cursor it had asks), so that leaving the alternate screen brings it back.
    if (!self->primary_.empty()) {
        int primary_shift = self->primary_cursor_.row >= rows ? self->primary_cursor_.row - rows + 1 : 0;
        std::vector<Cell> primary(static_cast<size_t>(rows * columns), self->blank());
        for (int row = 0; row < rows && row + primary_shift < self->rows_; ++row)
            for (int column = 0; column < std::min(columns, self->columns_); ++column)
                primary[static_cast<size_t>(row * columns + column)] =
                    self->primary_[static_cast<size_t>((row + primary_shift) * self->columns_ + column)];
        self->primary_ = std::move(primary);
        self->primary_cursor_.row -= primary_shift;
        self->primary_cursor_.col = std::min(self->primary_cursor_.col, columns - 1);
    }
    self->cells_ = std::move(cells);
    self->rows_ = rows;
    self->columns_ = columns;
    self->rows_of_.resize(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) self->rows_of_[row] = row;
    delta->row -= shift;
    return 1;
}

}  // namespace host
