// Starting a program the way DOS EXEC does, on a pseudo-terminal: the command processor
// named by COMSPEC is a POSIX shell, "/c command" becomes "-c command".  The child's output
// goes to the terminal and into the screen model; keys typed meanwhile go to the child.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/child_screen.h"
#include "platform/posix/host.h"

extern char** environ;

namespace {

constexpr int kPollMilliseconds = 50;

void write_all(int fd, const char* bytes, size_t length) {
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return;
        }
        bytes += written;
        length -= static_cast<size_t>(written);
    }
}

// The child's window: the PC's 80x25, or less when the real window is smaller.
winsize child_window() {
    int rows, columns;
    host::terminal_size(rows, columns);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(std::min(rows, int{ScreenModel::kRows}));
    size.ws_col = static_cast<unsigned short>(std::min(columns, int{ScreenModel::kColumns}));
    return size;
}

// "/c COMMAND rest": the command word resolved as DOS resolves a program name, the rest
// unchanged.
std::string shell_command(const char* command) {
    std::string text = command;
    size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) return "";
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = host::resolve_command_word(text.substr(start, end - start));
    return word + host::to_utf8(text.substr(end).c_str());
}

std::vector<std::string> arguments_for(const std::string& program, const char* tail) {
    std::vector<std::string> arguments{program};
    std::string text = tail;
    if (text.size() >= 2 && text[0] == '/' && (text[1] == 'c' || text[1] == 'C') &&
        (text.size() == 2 || text[2] == ' ')) {
        arguments.push_back("-c");
        arguments.push_back(shell_command(text.c_str() + 2));
        return arguments;
    }
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        arguments.push_back(host::to_utf8(text.substr(at, end - at).c_str()));
        at = end;
    }
    return arguments;
}

}  // namespace

namespace host {

std::vector<std::string> program_arguments(const std::string& program, const char* command_tail) {
    return arguments_for(program, command_tail);
}

}  // namespace host

namespace {

// Relays between the terminal and the child until it ends; returns its wait status.  resized
// tells whether the window changed meanwhile.
int relay(pid_t child, int master, host::ChildScreen& child_screen, bool& resized) {
    bool keys_from_terminal = host::input_is_terminal();
    int status = 0;
    bool ended = false;
    char buffer[4096];
    for (;;) {
        if (host::take_resize()) {
            resized = true;
            winsize size = child_window();
            ioctl(master, TIOCSWINSZ, &size);
            child_screen.resize(size.ws_row, size.ws_col);
        }
        pollfd entries[2] = {{master, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        int count = keys_from_terminal && !ended ? 2 : 1;
        int ready = poll(entries, static_cast<nfds_t>(count), ended ? 20 : kPollMilliseconds);
        if (ready < 0 && errno != EINTR) break;
        if (ready > 0 && (entries[0].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) {
                write_all(STDOUT_FILENO, buffer, static_cast<size_t>(got));
                child_screen.feed(buffer, static_cast<size_t>(got));
                continue;
            }
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            break;  // every copy of the child's terminal is closed
        }
        if (count == 2 && ready > 0 && (entries[1].revents & POLLIN)) {
            ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0) write_all(master, buffer, static_cast<size_t>(got));
        }
        if (ended) {
            if (ready == 0) break;  // output drained
            continue;
        }
        if (waitpid(child, &status, WNOHANG) == child) ended = true;
    }
    if (!ended) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return status;
}

}  // namespace

namespace platform {

bool swap_warning_due() { return false; }

int32_t run_program(const char* path, const char* command_tail) {
    std::string program = path;
    if (program.find('\\') != std::string::npos || (program.size() >= 2 && program[1] == ':')) {
        int error = 0;
        if (!host::host_path(path, program, error)) {
            set_error_number(error);
            return -1;
        }
    } else {
        program = host::to_utf8(path);
    }
    std::vector<std::string> arguments = arguments_for(program, command_tail);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(&argument[0]);
    argv.push_back(nullptr);

    host::suspend_terminal();
    winsize size = child_window();
    int master = -1, slave = -1;
    char slave_name[128];
    if (openpty(&master, &slave, slave_name, nullptr, &size) != 0) {
        set_error_number(host::dos_error(errno));
        return -1;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);

    // Started without copying the shell (posix_spawn does not duplicate its memory as fork
    // does): a session of its own, whose controlling terminal is the new one, opened as its
    // standard input, output and error; the signals the shell ignores are its own again.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, slave_name, O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&files, STDIN_FILENO, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, STDIN_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = -1;
    int spawn_error = posix_spawn(&child, argv[0], &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    close(slave);
    if (spawn_error != 0) {
        close(master);
        set_error_number(host::dos_error(spawn_error));
        return -1;
    }

    int status;
    bool resized = false;
    {
        host::ChildScreen child_screen(size.ws_row, size.ws_col);
        status = relay(child, master, child_screen, resized);
        child_screen.finish();
    }
    close(master);
    host::resume_terminal();
    // The terminal rearranged what it showed when the window changed (some reflow the
    // rows), so the screen is drawn again from the model, which the child's output went into.
    if (resized) host::repaint();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

}  // namespace platform
