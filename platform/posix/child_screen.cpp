#include "platform/posix/child_screen.h"

#include <algorithm>
#include <string>

#include "platform/cp437.h"
#include "platform/posix/host.h"
#include "platform/posix/renditions.h"

namespace host {

namespace {

// One terminal model serves every child in turn, reset for each: making one afresh costs more
// than a short command.
VTerm* shared_terminal = nullptr;

}  // namespace

ChildScreen::ChildScreen(int rows, int columns) : rows_(rows), columns_(columns) {
    if (!shared_terminal) {
        shared_terminal = vterm_new(rows, columns);
        vterm_set_utf8(shared_terminal, 1);
        vterm_screen_enable_altscreen(vterm_obtain_screen(shared_terminal), 1);
    }
    terminal_ = shared_terminal;
    screen_ = vterm_obtain_screen(terminal_);
    vterm_screen_set_callbacks(screen_, nullptr, nullptr);
    int old_rows, old_columns;
    vterm_get_size(terminal_, &old_rows, &old_columns);
    if (old_rows != rows || old_columns != columns) vterm_set_size(terminal_, rows, columns);
    vterm_screen_reset(screen_, 1);

    // The model's picture first, in full colour whatever the display, so that scrolling
    // brings the right cells back; the copying starts after it.
    const ScreenModel& model = screen();
    std::string picture;
    // Trailing blanks are left out: the terminal model takes a row it was never given text for
    // as empty, and when the window shrinks it drops empty rows at the bottom instead of
    // pushing the top rows off the screen.
    for (int row = 0; row < std::min(rows, int{ScreenModel::kRows}); ++row) {
        int end = std::min(columns, int{ScreenModel::kColumns});
        while (end > 0 && (model.character(row, end - 1) == ' ' || model.character(row, end - 1) == 0)) --end;
        if (end == 0) continue;
        picture += "\x1b[" + std::to_string(row + 1) + ";1H";
        int last = -1;
        for (int column = 0; column < end; ++column) {
            uint8_t attribute = model.attribute_at(row, column);
            if (attribute != last) picture += renditions::sgr(attribute, false);
            last = attribute;
            char bytes[4];
            picture.append(bytes, cp437::encode_utf8(model.character(row, column), bytes));
        }
    }
    picture += renditions::sgr(terminal_attribute(), false);
    picture += "\x1b[" + std::to_string(model.row() + 1) + ";" + std::to_string(model.column() + 1) + "H";
    vterm_input_write(terminal_, picture.data(), picture.size());
    vterm_screen_flush_damage(screen_);

    // A scroll moves the model's cells, so that only the new row is read back.
    static const VTermScreenCallbacks callbacks = {on_damage, on_move, on_cursor, nullptr,
                                                   nullptr,   nullptr, nullptr,   nullptr};
    vterm_screen_set_callbacks(screen_, &callbacks, this);
}

ChildScreen::~ChildScreen() { vterm_screen_set_callbacks(screen_, nullptr, nullptr); }

void ChildScreen::feed(const char* bytes, size_t length) { vterm_input_write(terminal_, bytes, length); }

void ChildScreen::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    vterm_set_size(terminal_, rows, columns);
}

void ChildScreen::finish() {
    vterm_screen_flush_damage(screen_);
    VTermPos cursor;
    vterm_state_get_cursorpos(vterm_obtain_state(terminal_), &cursor);
    screen().move_to(cursor.row, cursor.col);
}

int ChildScreen::on_damage(VTermRect rect, void* user) {
    static_cast<ChildScreen*>(user)->copy(rect);
    return 1;
}

int ChildScreen::on_move(VTermRect destination, VTermRect source, void*) {
    ScreenModel& model = screen();
    int rows = destination.end_row - destination.start_row;
    int columns = destination.end_col - destination.start_col;
    auto inside = [](int row, int column) {
        return row >= 0 && row < ScreenModel::kRows && column >= 0 && column < ScreenModel::kColumns;
    };
    // Copied in the order that never overwrites a cell still to be read.
    bool backwards = destination.start_row > source.start_row ||
                     (destination.start_row == source.start_row && destination.start_col > source.start_col);
    for (int i = 0; i < rows; ++i) {
        int r = backwards ? rows - 1 - i : i;
        for (int j = 0; j < columns; ++j) {
            int c = backwards ? columns - 1 - j : j;
            int from_row = source.start_row + r, from_column = source.start_col + c;
            int to_row = destination.start_row + r, to_column = destination.start_col + c;
            if (inside(from_row, from_column) && inside(to_row, to_column))
                model.set_cell(to_row, to_column, model.cell(from_row, from_column));
        }
    }
    return 1;
}

int ChildScreen::on_cursor(VTermPos position, VTermPos, int, void*) {
    screen().move_to(position.row, position.col);
    return 1;
}

void ChildScreen::copy(VTermRect rect) {
    ScreenModel& model = screen();
    int end_row = std::min(rect.end_row, int{ScreenModel::kRows});
    int end_column = std::min(rect.end_col, int{ScreenModel::kColumns});
    for (int row = std::max(rect.start_row, 0); row < end_row; ++row) {
        for (int column = std::max(rect.start_col, 0); column < end_column; ++column) {
            VTermScreenCell cell;
            if (!vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell)) continue;
            uint8_t character = renditions::character_of(cell);
            uint8_t attribute = renditions::attribute_of(screen_, cell, false);
            model.set_cell(row, column, static_cast<uint16_t>(attribute << 8 | character));
        }
    }
}

}  // namespace host
