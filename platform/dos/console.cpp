// The text console: 80 columns and every row the text mode has (25, 43 or 50), foreground
// colour over the background each cell has (a program may have painted the screen), every row
// cleared to its end before the first character written on it, the cursor kept in the BIOS (page 0) so that
// it stays in step with what programs we start do.  Direct video writes the cells into
// screen memory (DESQview's shadow buffer when it runs); otherwise the BIOS video services
// draw them.  A program may leave the display in any state: at start and after each program
// the console takes it back to 80-column text on page 0.
#include "platform/dos/dos.h"
#include "platform/platform.h"

namespace platform {

using namespace dos;

namespace {

constexpr uint8_t columns = 80;
constexpr uint8_t standard_rows = 25;
constexpr uint8_t most_rows = 60;  // the tallest text modes VGA cards offer; 60 x 160 fits a segment

uint8_t rows = standard_rows;

uint8_t attribute = 0x07;
bool direct_video = true;
bool painted = false;  // cells cleared in our colour: by a clear of the screen or a scroll
bool monochrome = false;
uint16_t video_segment = 0xb800;
bool shadow_buffer = false;  // DESQview's buffer of the window in place of the screen's memory
uint16_t underline_shape = 0x0607;  // start scan line high, end low, as 10h/01h takes them

struct Position {
    uint8_t row, column;  // 0-based
};

Position bios_cursor() {
    uint16_t word = far_read16(0x40, 0x50);
    return Position{uint8_t(word >> 8), uint8_t(word)};
}

void video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) { call(0x10, ax, bx, cx, dx); }

void move_cursor(Position position) { video(0x0200, 0, 0, uint16_t(position.row << 8 | position.column)); }

uint16_t cell_offset(uint8_t row, uint8_t column) { return uint16_t((row * columns + column) * 2); }

void fill_cells(uint16_t offset, uint16_t count, uint16_t cell) {
    uint32_t destination = offset, words = count, value = cell;
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\tcld\n\trep stosw\n\tpopw %%es"
                 : "+D"(destination), "+c"(words)
                 : "a"(value), "r"(video_segment)
                 : "memory");
}

// Character (low byte) and attribute (high byte) of one cell.
uint16_t read_cell(Position position) {
    if (direct_video) return far_read16(video_segment, cell_offset(position.row, position.column));
    move_cursor(position);
    video(0x0800);
    return uint16_t(ax());
}

void write_cell(Position position, uint16_t cell) {
    if (direct_video) {
        far_write16(video_segment, cell_offset(position.row, position.column), cell);
        return;
    }
    move_cursor(position);
    video(uint16_t(0x0900 | uint8_t(cell)), uint8_t(cell >> 8), 1);
}

// A character as it is written at a cell: in our foreground over the cell's background.
uint16_t over(Position position, uint8_t character) {
    return uint16_t(((read_cell(position) >> 8 & 0xf0) | (attribute & 0x0f)) << 8 | character);
}

void put_glyph(Position position, uint8_t character) { write_cell(position, over(position, character)); }

// Blanks count cells from the position on, each keeping its background.
void blank_cells(Position position, uint16_t count) {
    if (direct_video) {
        // In one pass over the screen's memory: the blank, our foreground, the cell's background.
        uint32_t offset = cell_offset(position.row, position.column), words = count, source = offset;
        uint32_t foreground = attribute & 0x0f;
        asm volatile("pushw %%ds\n\tpushw %%es\n\tmovw %w3, %%ds\n\tmovw %w3, %%es\n\tcld\n\tjecxz 2f\n"
                     "1:\n\tlodsw\n\tandb $0xf0, %%ah\n\torb %b4, %%ah\n\tmovb $0x20, %%al\n\tstosw\n\t"
                     "decl %%ecx\n\tjnz 1b\n"
                     "2:\n\tpopw %%es\n\tpopw %%ds"
                     : "+S"(source), "+D"(offset), "+c"(words)
                     : "r"(video_segment), "q"(foreground)
                     : "eax", "memory", "cc");
        return;
    }
    video(0x0900 | ' ', uint8_t(over(position, ' ') >> 8), count);
}

// The row that comes in takes the background the bottom row starts with.  The BIOS scrolls
// the screen itself; only a window's buffer under DESQview is moved by hand.
void scroll_up() {
    painted = true;
    uint16_t cell = over(Position{uint8_t(rows - 1), 0}, ' ');
    if (direct_video && shadow_buffer) {
        far_copy(video_segment, 0, video_segment, uint16_t(columns * 2), uint16_t((rows - 1) * columns * 2));
        fill_cells(cell_offset(rows - 1, 0), columns, cell);
        return;
    }
    video(0x0601, uint16_t(cell & 0xff00), 0, (rows - 1) << 8 | (columns - 1));
}

// Set when the cursor came onto a row by a line feed or a wrap: the first character written
// there clears the row from it to its end first, so that no older text trails after ours.
bool fresh_row = false;

void bell() { video(0x0e07); }

bool is_80_column_text(uint8_t mode, uint8_t mode_columns) {
    return (mode == 2 || mode == 3 || mode == 7) && mode_columns == columns;
}

// The rows the BIOS keeps at 40:84 (EGA and later, less one); older adapters keep none.
uint8_t bios_rows() {
    uint8_t last = far_read8(0x40, 0x84);
    if (last == 0 || last + 1 > most_rows) return standard_rows;
    return uint8_t(last + 1);
}

}  // namespace

}  // namespace platform

namespace dos {

void video_take_over() {
    using namespace platform;
    video(0x0f00);  // AL = mode, AH = columns, BH = active page
    uint8_t mode = uint8_t(ax() & 0x7f);  // bit 7 only said the mode set kept the memory
    uint8_t mode_columns = uint8_t(ax() >> 8);
    uint8_t page = uint8_t(bx() >> 8);
    if (!is_80_column_text(mode, mode_columns)) {
        video(monochrome ? 0x0007 : 0x0003);
    } else if (page != 0) {
        video(0x0500);
    }
    fresh_row = false;
    rows = bios_rows();
    Position position = bios_cursor();
    if (position.row >= rows || position.column >= columns) {
        move_cursor(Position{uint8_t(position.row >= rows ? rows - 1 : position.row),
                             uint8_t(position.column >= columns ? 0 : position.column)});
    }
}

void console_start() {
    using namespace platform;
    monochrome = ((bios_equipment_list() >> 4) & 3) == 3;
    video_take_over();
    video_segment = monochrome ? 0xb000 : 0xb800;
    if (desqview_check().al != 0xff) {
        uint16_t screen = video_segment;
        video_segment = video_buffer_segment(video_segment);
        shadow_buffer = video_segment != screen;
    }
    // The underline is the cursor the program found; the block runs from its top to its end.
    uint16_t shape = far_read16(0x40, 0x60);
    uint8_t start = uint8_t(shape >> 8), end = uint8_t(shape);
    bool usable = start != 0 && start <= end && !(start & 0x20);
    underline_shape = usable ? shape : monochrome ? 0x0b0c : 0x0607;
    // The attribute under the cursor is the one the text has been written in so far.
    video(0x0800);
    attribute = uint8_t(ax() >> 8);
    if (attribute == 0) attribute = 0x07;
}

// DOS writes its text in the colour of the cells it lands on and goes on from the cursor,
// so the way out leaves the cursor at the start of a row of its own (one holding only the
// blank that set light grey counts as such) and every cell from there to the end of the
// screen that we cleared in our colours light grey.
void console_leave() {
    using namespace platform;
    console_set_cursor_shape(CursorShape::underline);
    Position position = bios_cursor();
    bool fresh = true;
    for (uint8_t column = 0; column < position.column && column < columns; ++column)
        if (uint8_t(read_cell(Position{position.row, column})) != ' ') fresh = false;
    if (!fresh) {
        console_write("\r\n", 2);
        position = bios_cursor();
    }
    position.column = 0;
    attribute = uint8_t((attribute & 0xf0) | 0x07);
    if (painted) {
        for (Position cell = position; cell.row < rows; ++cell.row, cell.column = 0)
            for (; cell.column < columns; ++cell.column) {
                uint16_t now = read_cell(cell);
                write_cell(cell, uint16_t((now & 0xf0ff) | 0x0700));
            }
    }
    move_cursor(position);
}

}  // namespace dos

namespace platform {

void console_set_colour(uint8_t colour) { attribute = uint8_t((attribute & 0xf0) | (colour & 0x0f)); }

namespace {

// Glyphs::all draws the control bytes too, as the line editor shows them.
enum class Glyphs : uint8_t { printable, all };

void write_bytes(const char* bytes, size_t length, Glyphs glyphs) {
    Position position = bios_cursor();
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = uint8_t(bytes[i]);
        bool control = glyphs == Glyphs::printable && (byte == 7 || byte == '\r' || byte == '\n');
        if (!control) {
            if (fresh_row) blank_cells(position, uint16_t(columns - position.column));
            fresh_row = false;
            put_glyph(position, byte);
            if (++position.column >= columns) {
                position.column = 0;
                ++position.row;
                fresh_row = true;
            }
        } else if (byte == 7) {
            bell();
        } else if (byte == '\r') {
            position.column = 0;
        } else {
            ++position.row;
            fresh_row = true;
        }
        if (position.row >= rows) {
            scroll_up();
            position.row = rows - 1;
        }
    }
    move_cursor(position);
}

}  // namespace

void console_write(const char* bytes, size_t length) { write_bytes(bytes, length, Glyphs::printable); }
void console_write_glyphs(const char* bytes, size_t length) { write_bytes(bytes, length, Glyphs::all); }

bool case_sensitive_system() { return false; }

// The whole screen takes the background under the cursor, the one the text has been written
// on so far.
void console_clear_screen() {
    painted = true;
    fresh_row = false;
    uint16_t cell = over(bios_cursor(), ' ');
    if (direct_video) {
        fill_cells(0, columns * rows, cell);
    } else {
        video(0x0600, uint16_t(cell & 0xff00), 0, (rows - 1) << 8 | (columns - 1));
    }
    move_cursor(Position{0, 0});
}

void console_clear_to_end_of_row() {
    Position position = bios_cursor();
    if (position.column >= columns) return;
    blank_cells(position, uint16_t(columns - position.column));
    move_cursor(position);
}

CursorPos console_cursor() {
    Position position = bios_cursor();
    return CursorPos{uint8_t(position.row + 1), uint8_t(position.column + 1)};
}

void console_goto(CursorPos position) {
    if (position.row < 1 || position.row > rows || position.column < 1 || position.column > columns) return;
    fresh_row = false;
    move_cursor(Position{uint8_t(position.row - 1), uint8_t(position.column - 1)});
}

void console_set_cursor_shape(CursorShape shape) {
    video(0x0100, 0, shape == CursorShape::block ? uint8_t(underline_shape) : underline_shape);
}

ScreenSize screen_size() { return ScreenSize{columns, rows}; }

bool console_direct_video() { return direct_video; }
void console_set_direct_video(bool on) { direct_video = on; }

}  // namespace platform
