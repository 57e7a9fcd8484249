// The text console: every byte goes into the screen model and, in the same place and
// rendition, onto the terminal.  The model wraps and scrolls as the PC's BIOS does; the
// terminal is kept on the same cell with explicit line ends, never left in its deferred wrap.
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/posix/host.h"

namespace platform {

namespace {

bool direct_video = true;

// A terminal that takes no cursor movement (TERM=dumb) shows what is written where its own
// cursor is: the model's cursor may leave it behind (the editor going back along the line).
// Then writes go into the model alone; the terminal is brought along forwards by writing the
// model's cells again, and where it cannot follow, the rows changed meanwhile are shown again
// on a fresh row before kov waits (show_changed_rows).
struct Follow {
    bool in_step = true;
    int row = 0, column = 0;  // the terminal's cursor, on the model's rows
    bool changed = false;     // the model has rows the terminal does not show as they are
    int first = 0, last = 0;  // those rows
};
Follow follow;

bool dumb() { return host::output_is_terminal() && !host::terminal_controls(); }

void note_change(int row) {
    if (!follow.changed) follow.first = follow.last = row;
    follow.first = row < follow.first ? row : follow.first;
    follow.last = row > follow.last ? row : follow.last;
    follow.changed = true;
}

void step_check(const ScreenModel& model) {
    follow.in_step = follow.row == model.row() && follow.column == model.column();
}

// Forwards along its row (or down, over rows it shows as they are), the terminal follows by
// writing the cells it passes again.
void catch_up(const ScreenModel& model) {
    if (follow.in_step || follow.changed) return;
    if (model.row() < follow.row || (model.row() == follow.row && model.column() < follow.column)) return;
    for (; follow.row < model.row(); ++follow.row, follow.column = 0) host::emit("\r\n", 2);
    for (; follow.column < model.column(); ++follow.column) host::emit_glyph(model.character(follow.row, follow.column));
    follow.in_step = true;
}

void show_glyph(ScreenModel& model, uint8_t byte) {
    if (dumb()) {
        catch_up(model);
        if (!follow.in_step) {
            note_change(model.row());
            model.write_glyph(byte);
            return;
        }
    }
    host::use_attribute(model.attribute());
    host::emit_glyph(byte);
    model.write_glyph(byte);
    if (model.column() == 0) host::emit("\r\n", 2);
    follow.row = model.row();
    follow.column = model.column();
}

// The length of the select-graphic-rendition sequence (ESC [ digits and separators m) at the
// start of the bytes, 0 when they hold none.
size_t rendition_length(const char* bytes, size_t length) {
    if (length < 3 || bytes[0] != '\x1b' || bytes[1] != '[') return 0;
    for (size_t i = 2; i < length; ++i) {
        char c = bytes[i];
        if (c == 'm') return i + 1;
        if ((c < '0' || c > '9') && c != ';' && c != ':') return 0;
    }
    return 0;
}

void console_bytes(const char* bytes, size_t length) {
    ScreenModel& model = host::screen();
    bool rendition_passed = false;
    for (size_t i = 0; i < length; ++i) {
        uint8_t byte = static_cast<uint8_t>(bytes[i]);
        // A rendition a text brings along (a prompt's colours, written with $E) goes to the
        // terminal as it is and takes no cell; the text's own rendition comes back after it.
        // Every other escape character is a glyph, as all other control characters are.
        if (size_t rendition = byte == 27 ? rendition_length(bytes + i, length - i) : 0) {
            host::use_attribute(model.attribute());  // so that the glyphs after it send none of theirs
            host::emit_control(std::string(bytes + i, rendition).c_str());
            rendition_passed = true;
            i += rendition - 1;
            continue;
        }
        if (byte == 13) {
            model.move_to(model.row(), 0);
            if (dumb() && follow.row != model.row()) {
                step_check(model);
                continue;
            }
            host::emit("\r", 1);
            follow.column = 0;
            step_check(model);
        } else if (byte == 10) {
            if (dumb()) catch_up(model);
            if (dumb() && !follow.in_step) {
                model.line_feed();
                continue;
            }
            // A scroll fills the new row in the current rendition, on both sides.
            host::use_attribute(model.attribute());
            model.line_feed();
            host::emit("\n", 1);
            follow.row = model.row();
        } else if (byte == 7) {
            host::emit("\a", 1);
        } else {
            show_glyph(model, byte);
        }
    }
    if (rendition_passed) host::forget_rendition();
}

// Plain output to a stream: onto the console when the stream is the terminal, else as UTF-8.
void plain_text(int fd, const char* text) {
    size_t length = std::strlen(text);
    if (isatty(fd) && host::output_is_terminal()) {
        console_bytes(text, length);
        host::flush_output();
        return;
    }
    host::flush_output();
    std::string converted = host::to_utf8(text, length, host::Controls::keep);
    host::write_all(fd, converted.data(), converted.size());
}

}  // namespace

void write_stdout(const char* text) { plain_text(STDOUT_FILENO, text); }
void write_stderr(const char* text) { plain_text(STDERR_FILENO, text); }

void console_set_colour(uint8_t colour) { host::screen().set_foreground(colour); }

void console_write(const char* bytes, size_t length) { console_bytes(bytes, length); }

void console_write_glyphs(const char* bytes, size_t length) {
    ScreenModel& model = host::screen();
    for (size_t i = 0; i < length; ++i) show_glyph(model, static_cast<uint8_t>(bytes[i]));
}

bool case_sensitive_system() { return true; }

void console_clear_screen() {
    ScreenModel& model = host::screen();
    model.clear();
    host::use_attribute(model.attribute());
    host::emit_control("\x1b[H\x1b[2J");
    // Where the screen cannot be cleared, what follows starts on a row of its own.
    if (dumb() && follow.column != 0) host::emit("\r\n", 2);
    host::terminal_follows_model();
}

void console_clear_to_end_of_row() {
    ScreenModel& model = host::screen();
    if (dumb())
        for (int column = model.column(); column < model.columns(); ++column)
            if (model.character(model.row(), column) != ' ') note_change(model.row());
    model.clear_to_end_of_row();
    host::use_attribute(model.attribute());
    host::emit_control("\x1b[K");
}

CursorPos console_cursor() {
    const ScreenModel& model = host::screen();
    return CursorPos{static_cast<uint8_t>(model.row() + 1), static_cast<uint8_t>(model.column() + 1)};
}

void console_goto(CursorPos position) {
    ScreenModel& model = host::screen();
    model.move_to(position.row - 1, position.column - 1);
    host::emit_cursor_position(model.row(), model.column());
    if (dumb()) step_check(model);
}

void console_set_cursor_shape(CursorShape shape) {
    host::screen().block_cursor = shape == CursorShape::block;
    host::emit_cursor_shape();
}

// The model follows the window (see follow_window); kov's own text wraps where it does.
ScreenSize screen_size() {
    const ScreenModel& model = host::screen();
    return ScreenSize{static_cast<uint8_t>(model.columns()), static_cast<uint8_t>(model.rows())};
}

bool console_moves_cursor() { return host::terminal_controls(); }

bool console_direct_video() { return direct_video; }
void console_set_direct_video(bool on) { direct_video = on; }

}  // namespace platform

namespace host {

using platform::follow;

void terminal_follows_model() {
    const ScreenModel& model = screen();
    follow = platform::Follow{};
    follow.row = model.row();
    follow.column = model.column();
}

void show_changed_rows() {
    if (!platform::dumb() || !follow.changed) return;
    const ScreenModel& model = screen();
    int first = follow.first < model.row() ? follow.first : model.row();
    int last = follow.last > model.row() ? follow.last : model.row();
    emit("\r\n", 2);
    char text[ScreenModel::kMaxColumns + 1];
    size_t length = 0;
    for (int row = first; row <= last; ++row) {
        if (row > first && length < static_cast<size_t>(model.columns())) emit("\r\n", 2);
        model.row_text(row, text, sizeof text);
        length = std::strlen(text);
        for (size_t i = 0; i < length; ++i) emit_glyph(static_cast<uint8_t>(text[i]));
    }
    follow.changed = false;
    follow.row = last;
    follow.column = static_cast<int>(length);
    if (follow.column >= model.columns()) {
        emit("\r\n", 2);
        ++follow.row;
        follow.column = 0;
    }
    platform::step_check(model);
}

}  // namespace host
