// The real terminal: raw mode, buffered output, renditions, a screen model of the window's
// size, and putting everything back at the end.  Output that is not a terminal, or a terminal
// that takes no control sequences, gets the text alone.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstddef>
#include <cstring>
#include <utility>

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
termios raw_modes;
bool raw_ready = false;  // raw_modes hold kov's own
bool modes_changed = false;
int known_attribute = -1;  // -1: the terminal's rendition is not known
volatile sig_atomic_t resized = 0;
volatile sig_atomic_t interrupted = 0;
// Every signal kov waits for writes a byte here, so that a wait that includes it cannot miss a
// signal that came just before it began.
int wake_pipe[2] = {-1, -1};
// Bracketed paste: a paste arrives marked as one, so it can be taken or refused whole.
constexpr const char* kPasteOn = "\x1b[?2004h";
constexpr const char* kPasteOff = "\x1b[?2004l";

// Asked once: every command would otherwise ask again.
enum class Answer : signed char { unknown = -1, no, yes };
Answer input_terminal = Answer::unknown, output_terminal = Answer::unknown, controls = Answer::unknown;

bool ask(Answer& answer, bool (*question)()) {
    if (answer == Answer::unknown) answer = question() ? Answer::yes : Answer::no;
    return answer == Answer::yes;
}

// What a program may leave switched on, put back as kov keeps it: the cursor shown, the main
// screen, no scroll region, no insert mode, normal cursor and keypad keys, no mouse or focus
// reports, wrap on.  Leaving the alternate screen and dropping the scroll region both move the
// cursor, so each comes with the cursor saved just before (and restored after), which leaves
// it where it was when neither was on.
constexpr const char kModesBack[] =
    "\x1b[?25h\x1b" "7\x1b[?1049l\x1b" "7\x1b[r\x1b" "8\x1b[4l\x1b[?1l\x1b>"
    "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1004l\x1b[?1005l\x1b[?1006l\x1b[?1015l"
    "\x1b[?7h";

// Only what is safe in a signal handler: the modes back and the renditions reset.
void restore_modes() {
    static const char reset[] = "\x1b[0m\x1b[0 q\x1b[?2004l";
    if (controls == Answer::yes) {
        write_all(STDOUT_FILENO, kModesBack, sizeof kModesBack - 1);
        write_all(STDOUT_FILENO, reset, sizeof reset - 1);
    }
    if (modes_changed) tcsetattr(tty_fd, TCSADRAIN, &saved_modes);
    modes_changed = false;
}

void on_fatal_signal(int number) {
    restore_modes();
    signal(number, SIG_DFL);
    raise(number);
}

void wake() {
    int saved = errno;
    char byte = 0;
    if (wake_pipe[1] >= 0) {
        ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
        (void)ignored;
    }
    errno = saved;
}

void on_resize(int) {
    resized = 1;
    wake();
}

void on_child(int) { wake(); }

// Stopped from outside (kill -TSTP): the terminal goes back as it was before kov stops, so
// that the shell kov was started from finds it as it left it.  SIGSTOP, because kov may lead
// a process group of its own, which no SIGTSTP would stop.
void on_stop(int) {
    int saved = errno;
    restore_modes();
    raise(SIGSTOP);
    errno = saved;
}

// Going on after a stop: kov's modes again, and the screen drawn again as kov had it.
void on_continue(int) {
    int saved = errno;
    if (raw_ready && tcsetattr(tty_fd, TCSADRAIN, &raw_modes) == 0) modes_changed = true;
    resized = 1;
    wake();
    errno = saved;
}

void on_interrupt(int) {
    interrupted = 1;
    wake();
}

bool no_colour_wanted() {
    const char* no_color = std::getenv("NO_COLOR");
    if (no_color && *no_color) return true;
    const char* term = std::getenv("TERM");
    if (!term || !*term) return true;
    return std::strcmp(term, "dumb") == 0 || std::strncmp(term, "vt", 2) == 0;
}

}  // namespace

// One loop for every write to the terminal: a terminal that takes no more for the moment is
// waited for, never spun on.  Safe in a signal handler.
void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = ::write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN) {
                pollfd entry = {fd, POLLOUT, 0};
                poll(&entry, 1, -1);
                continue;
            }
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

std::string terminal_state() {
    std::string text;
    static const char digits[] = "0123456789abcdef";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&saved_modes);
    for (size_t i = 0; i < sizeof saved_modes; ++i) text += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    text += modes_changed ? 'm' : '-';
    text += controls == Answer::yes ? 'c' : '-';
    text += std::to_string(tty_fd);
    return text;
}

int terminal_descriptor() { return modes_changed ? tty_fd : -1; }

std::string kernel_modes() {
    // The kernel's struct termios is where the C library's begins: the four flag words, the
    // line discipline and the first 19 control characters.
    constexpr size_t kKernelSize = 4 * sizeof(tcflag_t) + 1 + 19;
    static_assert(offsetof(termios, c_cc) == 4 * sizeof(tcflag_t) + 1, "the kernel's layout");
    std::string text;
    if (!modes_changed) return "-";
    static const char digits[] = "0123456789abcdef";
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(&saved_modes);
    for (size_t i = 0; i < kKernelSize; ++i) text += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return text;
}

bool adopt_terminal_state(const char* state) {
    std::string text = state;
    size_t length = 2 * sizeof saved_modes;
    if (text.size() < length + 3) return false;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&saved_modes);
    for (size_t i = 0; i < sizeof saved_modes; ++i)
        bytes[i] = static_cast<unsigned char>(std::stoi(text.substr(2 * i, 2), nullptr, 16));
    modes_changed = text[length] == 'm';
    controls = text[length + 1] == 'c' ? Answer::yes : Answer::no;
    tty_fd = std::atoi(text.c_str() + length + 2);
    return true;
}

int wake_descriptor() { return wake_pipe[0]; }

void take_wakes() {
    char bytes[64];
    while (wake_pipe[0] >= 0 && ::read(wake_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

void modes_for_children() {
    if (!raw_ready) return;
    // DOS knows no job control: Ctrl-Z is a key for the child.
    termios modes = saved_modes;
    modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(tty_fd, TCSADRAIN, &modes);
}

void modes_for_kov() {
    if (raw_ready && tcsetattr(tty_fd, TCSADRAIN, &raw_modes) == 0) modes_changed = true;
}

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

namespace {

void write_pending() {
    write_all(STDOUT_FILENO, pending.data(), pending.size());
    pending.clear();
}

}  // namespace

void emit(const char* bytes, size_t length) {
    pending.append(bytes, length);
    if (pending.size() > 8192) write_pending();
}

void emit(const std::string& text) { emit(text.data(), text.size()); }

void flush_output() {
    show_changed_rows();
    if (pending.empty()) return;
    write_pending();
}

void use_attribute(uint8_t attribute) {
    if (known_attribute == attribute || !terminal_controls()) return;
    emit(renditions::sgr(attribute, monochrome()));
    known_attribute = attribute;
}

void forget_rendition() { known_attribute = -1; }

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
        raw_modes = raw;
        raw_ready = true;
        if (tcsetattr(tty_fd, TCSADRAIN, &raw) == 0) modes_changed = true;
    }
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    for (int number : {SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE}) signal(number, on_fatal_signal);
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (auto [number, handler] : {std::pair{SIGWINCH, on_resize}, {SIGCHLD, on_child}, {SIGTSTP, on_stop},
                                   {SIGCONT, on_continue}}) {
        action.sa_handler = handler;
        sigaction(number, &action, nullptr);
    }
    signal(SIGPIPE, SIG_IGN);
    // kov takes the terminal back from a child's process group, which it is not in.
    signal(SIGTTOU, SIG_IGN);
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

namespace {

bool wide_start(int row, int column) {
    const CellLook* look = the_screen.look(row, column);
    return look && look->width == 2;
}

bool wide_end(int row, int column) {
    const CellLook* look = the_screen.look(row, column);
    return look && look->width == 0;
}

}  // namespace

void draw_cells(int row, int first, int last) {
    if (!terminal_controls()) return;
    // A wide character is drawn whole, from its first cell; one whose other half is not in
    // the model beside it (a pop-up's frame over that half) shows a blank, never half a glyph.
    if (first > 0 && wide_end(row, first) && wide_start(row, first - 1)) --first;
    if (last + 1 < the_screen.columns() && wide_start(row, last) && wide_end(row, last + 1)) ++last;
    emit_cursor_position(row, first);
    std::string rendition;
    for (int column = first; column <= last; ++column) {
        const CellLook* look = the_screen.look(row, column);
        if (!look) {
            use_attribute(the_screen.attribute_at(row, column));
            emit_glyph(the_screen.character(row, column));
            rendition.clear();
            continue;
        }
        std::string wanted = renditions::sgr(*look, monochrome());
        if (wanted != rendition) emit(wanted);
        rendition = wanted;
        known_attribute = -1;
        bool whole = look->width == 2 && column + 1 < the_screen.columns() && wide_end(row, column + 1);
        emit(look->width == 1 || whole ? renditions::characters_of(*look) : std::string(" "));
        if (whole) ++column;
    }
}

void repaint() {
    follow_window();
    if (!terminal_controls()) return;
    use_attribute(0x07);
    emit("\x1b[H\x1b[2J");
    // Rows are cut at the window's edge rather than wrapped.
    emit("\x1b[?7l");
    for (int row = 0; row < the_screen.rows(); ++row) draw_cells(row, 0, the_screen.columns() - 1);
    emit("\x1b[?7h");
    use_attribute(the_screen.attribute());
    emit_cursor_position(the_screen.row(), the_screen.column());
    flush_output();
}

void resume_terminal() {
    terminal_follows_model();
    known_attribute = -1;
    // Origin mode too, which the cursor saved and restored would bring back; it moves the
    // cursor, which is placed below.
    emit_control("\x1b[?6l");
    emit_control(kModesBack);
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
    host::end_jobs();
    host::restore_terminal();
    std::exit(status);
}

}  // namespace platform
