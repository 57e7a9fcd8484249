// The pseudo-terminal that children run on, one for the whole session.  To give children a
// terminal on which Ctrl-C, the window size and job control work as on any other, kov leads
// the terminal's session; a process cannot lead a session in which it was started, so at the
// first command kov forks: the copy goes on as kov in a session of its own, the process that
// was started stays behind, passes on the signals it receives and ends with kov's status.
// Background jobs keep the terminal after their command returns and what they write is shown
// at the prompt; keys a child was given but did not read come back to kov.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/child_screen.h"
#include "platform/posix/host.h"

namespace host {
namespace {

int master_fd = -1;
int slave_fd = -1;
termios child_modes;  // what each child's terminal starts as
pid_t kov_pid = 0;    // in the process left behind: kov

void pass_on(int number) {
    int saved = errno;
    kill(kov_pid, number);
    errno = saved;
}

[[noreturn]] void stay_behind(pid_t kov) {
    kov_pid = kov;
    struct sigaction action {};
    action.sa_handler = pass_on;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGWINCH, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGCONT, SIGUSR1, SIGUSR2})
        sigaction(number, &action, nullptr);
    int status = 0;
    while (waitpid(kov, &status, 0) < 0)
        if (errno != EINTR) _exit(1);
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    // kov was killed before it could put the terminal back.
    restore_terminal();
    int number = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    signal(number, SIG_DFL);
    raise(number);
    _exit(128 + number);
}

}  // namespace

bool open_child_terminal(int& error) {
    if (master_fd >= 0) return true;
    flush_output();
    pid_t kov = fork();
    if (kov < 0) {
        error = dos_error(errno);
        return false;
    }
    if (kov > 0) stay_behind(kov);
    // Should the process left behind be killed outright, kov goes too, as if its terminal
    // had hung up.
    pid_t behind = getppid();
    prctl(PR_SET_PDEATHSIG, SIGHUP);
    if (getppid() != behind) raise(SIGHUP);
    setsid();
    winsize size = child_window();
    if (openpty(&master_fd, &slave_fd, nullptr, nullptr, &size) != 0) {
        // Too late to go back: kov goes on without a terminal for children.
        error = dos_error(errno);
        master_fd = slave_fd = -1;
        return false;
    }
    ioctl(slave_fd, TIOCSCTTY, 0);
    fcntl(master_fd, F_SETFD, FD_CLOEXEC);
    fcntl(slave_fd, F_SETFD, FD_CLOEXEC);
    fcntl(master_fd, F_SETFL, fcntl(master_fd, F_GETFL) | O_NONBLOCK);
    // DOS knows no job control: Ctrl-Z is a key for the child, never a stop kov would wait on.
    tcgetattr(slave_fd, &child_modes);
    child_modes.c_cc[VSUSP] = _POSIX_VDISABLE;
    tcsetattr(slave_fd, TCSANOW, &child_modes);
    // kov takes the terminal back from a child's process group, which it is not in.
    signal(SIGTTOU, SIG_IGN);
    return true;
}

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

std::string take_back_terminal(bool killed, bool keys_given) {
    std::string unread;
    if (slave_fd < 0) return unread;
    tcsetpgrp(slave_fd, getpgrp());
    if (!keys_given) {
        if (killed) tcsetattr(slave_fd, TCSANOW, &child_modes);
        return unread;
    }
    termios modes;
    if (tcgetattr(slave_fd, &modes) == 0) {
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
        tcsetattr(slave_fd, TCSANOW, killed ? &child_modes : &modes);
        // Enter arrives at the line discipline as a carriage return and leaves it as a line feed.
        if (modes.c_iflag & ICRNL)
            for (char& c : unread)
                if (c == '\n') c = '\r';
    }
    return unread;
}

void show_background_output() {
    if (master_fd < 0) return;
    flush_output();
    ChildScreen child_screen;
    char buffer[65536];
    ssize_t got;
    bool shown = false;
    while ((got = read(master_fd, buffer, sizeof buffer)) > 0) {
        child_screen.show(buffer, static_cast<size_t>(got));
        shown = true;
    }
    child_screen.finish();
    if (shown) resume_terminal();
}

}  // namespace host
