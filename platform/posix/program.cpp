// Starting a program the way DOS EXEC does, on the session's pseudo-terminal: the command
// processor named by COMSPEC is a POSIX shell, "/c command" becomes "-c command".  The
// child's output goes to the terminal and into the screen model; keys typed meanwhile go to
// the child, and what it leaves unread comes back to kov.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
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

// Keys typed meanwhile, on their way to the child: never written while the child's terminal
// is full, so that kov keeps reading the child's output and neither waits on the other.
struct KeyQueue {
    std::string bytes;
    size_t sent = 0;
    bool any = false;  // keys went to the child, which may have left some unread

    size_t waiting() const { return bytes.size() - sent; }
    void push(const char* data, size_t length) {
        if (sent == bytes.size()) bytes.clear(), sent = 0;
        bytes.append(data, length);
    }
    void send(int master) {
        while (waiting() > 0) {
            ssize_t written = write(master, bytes.data() + sent, waiting());
            if (written <= 0) return;
            sent += static_cast<size_t>(written);
            any = true;
        }
    }
};

// A paste larger than this waits in the terminal until the child has taken some.
constexpr size_t kMostKeysHeld = 1 << 16;

// Relays between the terminal and the child until it ends; returns its wait status.  The
// keyboard is looked at before each piece of output, so that Ctrl-C reaches a child that
// floods the screen at once.
int relay(pid_t child, int master, host::ChildScreen& child_screen, KeyQueue& keys, bool keys_from_terminal,
          bool& resized) {
    int ends = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    int status = 0;
    bool ended = false;
    bool keyboard_open = keys_from_terminal;
    static char buffer[65536];
    while (!ended) {
        if (host::take_resize()) {
            resized = true;
            host::follow_window();
            host::give_window_size();
            child_screen.resize();
        }
        pollfd entries[3] = {{master, POLLIN, 0}, {ends, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (keys.waiting() > 0) entries[0].events |= POLLOUT;
        nfds_t count = keyboard_open && keys.waiting() < kMostKeysHeld ? 3 : 2;
        int ready = poll(entries, count, ends >= 0 ? -1 : 10);
        if (ready < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (count == 3 && (entries[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0)
                keys.push(buffer, static_cast<size_t>(got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                keyboard_open = false;  // a terminal that hung up: the child is left to end
        }
        if (keys.waiting() > 0) keys.send(master);
        if (entries[0].revents & POLLIN) {
            ssize_t got = read(master, buffer, sizeof buffer);
            if (got > 0) child_screen.show(buffer, static_cast<size_t>(got));
        }
        if (ends < 0 || (entries[1].revents & POLLIN)) {
            pid_t waited = waitpid(child, &status, WNOHANG);
            if (waited == child || (waited < 0 && errno != EINTR)) ended = true;
        }
    }
    if (ends >= 0) close(ends);
    // What the child wrote before it ended is all in its terminal now.
    ssize_t got;
    while ((got = read(master, buffer, sizeof buffer)) > 0) child_screen.show(buffer, static_cast<size_t>(got));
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

    bool keys_from_terminal = host::input_is_terminal();
    bool shows_on_terminal = host::output_is_terminal();
    int error = 0;
    if ((keys_from_terminal || shows_on_terminal) && !host::open_child_terminal(error)) {
        set_error_number(error);
        return -1;
    }
    int master = host::child_master(), slave = host::child_slave();
    // Children start in the terminal's own colours.
    host::emit_control("\x1b[0m");
    host::suspend_terminal();
    if (master >= 0) host::give_window_size();

    // Started without copying the shell (posix_spawn does not duplicate its memory as fork
    // does), in a process group of its own that has the terminal while it runs; the signals
    // kov ignores or catches are the child's own again.  Where kov's input or output is not
    // a terminal, the child has it as it is, so that it sees the end of the input.
    // The same for every child of the session, so made once.
    static posix_spawn_file_actions_t files;
    static posix_spawnattr_t attributes;
    static bool prepared = false;
    if (!prepared) {
        posix_spawn_file_actions_init(&files);
        if (keys_from_terminal) posix_spawn_file_actions_adddup2(&files, slave, STDIN_FILENO);
        if (shows_on_terminal) {
            posix_spawn_file_actions_adddup2(&files, slave, STDOUT_FILENO);
            posix_spawn_file_actions_adddup2(&files, slave, STDERR_FILENO);
        }
        if (master >= 0) posix_spawn_file_actions_addtcsetpgrp_np(&files, slave);
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (int number : {SIGINT, SIGQUIT, SIGPIPE, SIGTTOU, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGTTIN})
            sigaddset(&defaults, number);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        prepared = true;
    }
    pid_t child = -1;
    int spawn_error = posix_spawn(&child, argv[0], &files, &attributes, argv.data(), environ);
    if (spawn_error != 0) {
        if (master >= 0) host::take_back_terminal(false, false);
        host::resume_terminal();
        set_error_number(host::dos_error(spawn_error));
        return -1;
    }

    int status = 0;
    bool resized = false;
    if (master < 0) {
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    } else {
        KeyQueue keys;
        {
            host::ChildScreen child_screen;
            status = relay(child, master, child_screen, keys, keys_from_terminal, resized);
        }
        host::keys_typed_ahead(host::take_back_terminal(WIFSIGNALED(status), keys.any));
        host::keys_typed_ahead(keys.bytes.substr(keys.sent));
    }
    host::resume_terminal();
    // The terminal rearranged what it showed when the window changed (some reflow the
    // rows), so the screen is drawn again from the model, which the child's output went into.
    if (resized) host::repaint();
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) host::note_break();
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 0;
}

}  // namespace platform
