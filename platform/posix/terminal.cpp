// The real terminal: raw mode, buffered output, renditions, a screen model of the window's
// size, and putting everything back at the end.  Output that is not a terminal, or a terminal
// that takes no control sequences, gets the text alone.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/posix/host.h"
#include "platform/posix/renditions.h"

namespace host {
namespace {

ScreenModel the_screen;
std::string pending;

int tty_fd = -1;  // the terminal whose modes we changed
termios saved_modes;
bool modes_changed = false;
int known_attribute = -1;  // -1: the terminal's rendition is not known
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t interrupted = 0;
// Bracketed paste: a paste arrives marked as one, so it can be taken or refused whole.
constexpr const char* kPasteOn = "\x1b[?2004h";
constexpr const char* kPasteOff = "\x1b[?2004l";

void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                usleep(1000);
                continue;
            }
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// Asked once: every command would otherwise ask again.
enum class Answer : signed char { unknown = -1, no, yes };
Answer input_terminal = Answer::unknown, output_terminal = Answer::unknown, controls = Answer::unknown;

bool ask(Answer& answer, bool (*question)()) {
    if (answer == Answer::unknown) answer = question() ? Answer::yes : Answer::no;
    return answer == Answer::yes;
}

// Only what is safe in a signal handler: the modes back and the renditions reset.
void restore_modes() {
    static const char reset[] = "\x1b[0m\x1b[0 q\x1b[?2004l";
    if (controls == Answer::yes) write_all(STDOUT_FILENO, reset, sizeof reset - 1);
    if (modes_changed) tcsetattr(tty_fd, TCSADRAIN, &saved_modes);
    modes_changed = false;
}

void on_fatal_signal(int number) {
    restore_modes();
    signal(number, SIG_DFL);
    raise(number);
}

void on_resize(int) { resized = 1; }
void on_interrupt(int) { interrupted = 1; }

bool no_colour_wanted() {
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color && *no_color) return true;
    const char* term = std::getenv("TERM");
    if (!term || !*term) return true;
    return std::strcmp(term, "dumb") == 0 || std::strncmp(term, "vt", 2) == 0;
}

}  // namespace

ScreenModel& screen() { return the_screen; }

bool input_is_terminal() {
    return ask(input_terminal, [] { return isatty(STDIN_FILENO) == 1; });
}
bool output_is_terminal() {
    return ask(output_terminal, [] { return isatty(STDOUT_FILENO) == 1; });
}
bool terminal_controls() {
    return ask(controls, [] {
        const char* term = std::getenv("TERM");
        return output_is_terminal() && term && *term && std::strcmp(term, "dumb") != 0;
    });
}

bool monochrome() {
    static const bool answer = no_colour_wanted();
    return answer;
}

void terminal_size(int& rows, int& columns) {
    rows = ScreenModel::kRows;
    columns = ScreenModel::kColumns;
    winsize size{};
    int fd = output_is_terminal() ? STDOUT_FILENO : tty_fd;
    if (fd >= 0 && ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
}

bool take_resize() {
    if (!resized) return false;
    resized = 0;
    return true;
}

bool take_interrupt() {
    if (!interrupted) return false;
    interrupted = 0;
    return true;
}

void emit(const char* bytes, size_t length) {
    pending.append(bytes, length);
    if (pending.size() > 8192) flush_output();
}

void emit(const std::string& text) { emit(text.data(), text.size()); }

void flush_output() {
    if (pending.empty()) return;
    write_all(STDOUT_FILENO, pending.data(), pending.size());
    pending.clear();
}

void use_attribute(uint8_t attribute) {
    if (known_attribute == attribute || !terminal_controls()) return;
    emit(renditions::sgr(attribute, monochrome()));
    known_attribute = attribute;
}

uint8_t terminal_attribute() { return known_attribute < 0 ? 0x07 : static_cast<uint8_t>(known_attribute); }

void emit_cursor_position(int row, int column) {
    if (!terminal_controls()) return;
    char text[24];
    int length = std::snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, column + 1);
    emit(text, static_cast<size_t>(length));
}

void emit_cursor_shape() {
    if (terminal_controls()) emit(the_screen.block_cursor ? "\x1b[2 q" : "\x1b[4 q");
}

void emit_control(const char* sequence) {
    if (terminal_controls()) emit(sequence, std::strlen(sequence));
}

void emit_glyph(uint8_t character) {
    char bytes[4];
    emit(bytes, cp437::encode_utf8(character, bytes));
}

void start_terminal() {
    if (input_is_terminal())
        tty_fd = STDIN_FILENO;
    else if (output_is_terminal())
        tty_fd = STDOUT_FILENO;
    if (tty_fd >= 0 && tcgetattr(tty_fd, &saved_modes) == 0) {
        termios raw = saved_modes;
        raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
        raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
        raw.c_cc[VMIN] = 1;
        raw.c_cc[VTIME] = 0;
        if (tcsetattr(tty_fd, TCSADRAIN, &raw) == 0) modes_changed = true;
    }
    for (int number : {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE}) signal(number, on_fatal_signal);
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    sigaction(SIGWINCH, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // kov reads keys itself; a Ctrl-C that still arrives as a signal does not end it, but
    // stops command files and the line being typed, as the key does.
    action.sa_handler = on_interrupt;
    sigaction(SIGINT, &action, nullptr);

    follow_window();
    if (!terminal_controls()) return;
    use_attribute(the_screen.attribute());
    emit("\x1b[H\x1b[2J");
    emit_cursor_shape();
    emit(kPasteOn);
    flush_output();
}

void suspend_terminal() {
    emit_control(kPasteOff);
    flush_output();
}

void follow_window() {
    if (!output_is_terminal()) return;
    int rows, columns;
    terminal_size(rows, columns);
    if (rows != the_screen.rows() || columns != the_screen.columns()) the_screen.resize(rows, columns);
}

void repaint() {
    follow_window();
    if (!terminal_controls()) return;
    use_attribute(0x07);
    emit("\x1b[H\x1b[2J");
    // Rows are cut at the window's edge rather than wrapped.
    emit("\x1b[?7l");
    for (int row = 0; row < the_screen.rows(); ++row) {
        emit_cursor_position(row, 0);
        for (int column = 0; column < the_screen.columns(); ++column) {
            use_attribute(the_screen.attribute_at(row, column));
            emit_glyph(the_screen.character(row, column));
        }
    }
    emit("\x1b[?7h");
    use_attribute(the_screen.attribute());
    emit_cursor_position(the_screen.row(), the_screen.column());
    flush_output();
}

void resume_terminal() {
    known_attribute = -1;
    use_attribute(the_screen.attribute());
    emit_cursor_shape();
    emit_cursor_position(the_screen.row(), the_screen.column());
    emit_control(kPasteOn);
    flush_output();
}

void restore_terminal() {
    flush_output();
    restore_modes();
}

}  // namespace host

namespace platform {

void exit_program(int status) {
    // The console is left in light grey by a last blank, which on a POSIX terminal would
    // indent the prompt of the shell that comes next: the cursor goes back over blanks.
    const ScreenModel& model = host::screen();
    bool blank_before = model.column() > 0;
    for (int column = 0; column < model.column(); ++column)
        if (model.character(model.row(), column) != ' ') blank_before = false;
    if (blank_before && host::output_is_terminal()) host::emit("\r", 1);
    host::restore_terminal();
    std::exit(status);
}

}  // namespace platform
