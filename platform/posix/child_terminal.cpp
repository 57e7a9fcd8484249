// The pseudo-terminal that children run on, one for the whole session.  To give children a
// terminal on which Ctrl-C, the window size and job control work as on any other, kov leads
// the terminal's session; a process cannot lead a session in which it was started, so at the
// first command kov forks: the copy goes on as kov in a session of its own, the process that
// was started stays behind in its place (stay_behind.cpp).  Background jobs keep the terminal
// after their command returns and what they write is shown at the prompt; keys a child was
// given but did not read come back to kov.
#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/child_screen.h"
#include "platform/posix/host.h"

namespace host {
namespace {

int master_fd = -1;
int slave_fd = -1;
int failure = 0;      // the error number of an openpty that failed, which is not tried again
termios child_modes;  // what each child's terminal starts as

// How much of what waits on the terminal one look takes: then the keys are looked at again.
constexpr size_t kShareBytes = 1 << 18;
constexpr long kShareNanoseconds = 20 * 1000 * 1000;

long nanoseconds_since(const timespec& start) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec);
}

}  // namespace

bool open_child_terminal(int& error) {
    if (master_fd >= 0) return true;
    if (failure) {
        error = failure;
        return false;
    }
    // Opened before the fork, so that a failure leaves kov where it was, in its own session.
    winsize size = child_window();
    int master, slave;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
        error = failure = dos_error(errno);
        return false;
    }
    flush_output();
    pid_t kov = fork();
    if (kov < 0) {
        error = dos_error(errno);
        close(master);
        close(slave);
        return false;
    }
    if (kov > 0) {
        close(master);
        close(slave);
        leave_behind(kov);
    }
    // Should the process left behind be killed outright, kov goes too, as if its terminal
    // had hung up.
    pid_t behind = getppid();
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (getppid() != behind) raise(SIGHUP);
    setsid();
    master_fd = master;
    slave_fd = slave;
    ioctl(slave_fd, TIOCSCTTY, 0);
    fcntl(master_fd, F_SETFD, FD_CLOEXEC);
    fcntl(slave_fd, F_SETFD, FD_CLOEXEC);
    fcntl(master_fd, F_SETFL, fcntl(master_fd, F_GETFL) | O_NONBLOCK);
    // DOS knows no job control: Ctrl-Z is a key for the child, which stops only when it
    // stops itself (as vim does on Ctrl-Z).
    tcgetattr(slave_fd, &child_modes);
    child_modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(slave_fd, TCSANOW, &child_modes);
    return true;
}

int terminal_failure() { return failure; }
int child_master() { return master_fd; }
int child_slave() { return slave_fd; }

winsize child_window() {
    winsize size{};
    int rows, columns;
    terminal_size(rows, columns);
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    return size;
}

void give_window_size() {
    if (master_fd < 0) return;
    winsize size = child_window();
    ioctl(master_fd, TIOCSWINSZ, &size);
}

std::string take_back_terminal(bool killed, bool keys_given, termios* stopped_modes) {
    std::string unread;
    if (slave_fd < 0) return unread;
    tcsetpgrp(slave_fd, getpgrp());
    termios modes;
    bool known = tcgetattr(slave_fd, &modes) == 0;
    if (stopped_modes && known) *stopped_modes = modes;
    // What a new child finds: the modes it started with, not what a killed or stopped one
    // left behind.
    const termios& after = killed || stopped_modes ? child_modes : modes;
    if (!keys_given || !known) {
        if (killed || stopped_modes) tcsetattr(slave_fd, TCSANOW, &child_modes);
        return unread;
    }
    // What the line discipline holds, a line being typed included, can be read at once
    // without canonical mode.
    termios now = modes;
    now.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    now.c_cc[VMIN] = 0;
    now.c_cc[VTIME] = 0;
    tcsetattr(slave_fd, TCSANOW, &now);
    char buffer[4096];
    ssize_t got;
    while ((got = read(slave_fd, buffer, sizeof buffer)) > 0) unread.append(buffer, static_cast<size_t>(got));
    tcsetattr(slave_fd, TCSANOW, &after);
    // Enter arrives at the line discipline as a carriage return and leaves it as a line feed.
    if (modes.c_iflag & ICRNL)
        for (char& c : unread)
            if (c == '\n') c = '\r';
    return unread;
}

void give_modes(const termios& modes) {
    if (slave_fd >= 0) tcsetattr(slave_fd, TCSANOW, &modes);
}

bool show_waiting_output(int fd, ChildScreen& child_screen) {
    static char buffer[65536];
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    size_t taken = 0;
    ssize_t got;
    while (taken < kShareBytes && (got = read(fd, buffer, sizeof buffer)) > 0) {
        child_screen.show(buffer, static_cast<size_t>(got));
        taken += static_cast<size_t>(got);
        if (nanoseconds_since(start) > kShareNanoseconds) break;
    }
    return taken > 0;
}

void show_background_output() {
    if (master_fd < 0) return;
    flush_output();
    bool shown;
    {
        ChildScreen child_screen;
        shown = show_waiting_output(master_fd, child_screen);
    }
    if (shown) resume_terminal();
}

}  // namespace host
