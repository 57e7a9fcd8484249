// Starting a program the way DOS EXEC does, on the session's pseudo-terminal: the command
// processor named by COMSPEC is a POSIX shell, "/c command" becomes "-c command".  The
// child's output goes to the terminal and into the screen model; keys typed meanwhile go to
// the child, and what it leaves unread comes back to kov.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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

// The status fields of a process in /proc: its state letter and process group.
bool process_state(pid_t pid, char& state, pid_t& group) {
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    FILE* file = std::fopen(path, "r");
    if (!file) return false;
    char text[512];
    size_t length = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[length] = 0;
    // The name in parentheses may hold anything, a closing parenthesis too: the last one ends it.
    const char* end = std::strrchr(text, ')');
    int parent = 0, process_group = 0;
    if (!end || std::sscanf(end + 1, " %c %d %d", &state, &parent, &process_group) != 3) return false;
    group = process_group;
    return true;
}

// A program stopped from outside below a shell that waits for it (sh -c 'vim notes.txt',
// then kill -TSTP of vim): the shell does not stop and kov, which can wait only for its
// own child, would not learn of it.  So the processes of the child's group are looked at
// when it has been quiet for a while.
bool stopped_below(pid_t child) {
    std::vector<pid_t> seen{child};
    for (size_t at = 0; at < seen.size() && seen.size() < 64; ++at) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", static_cast<int>(seen[at]),
                      static_cast<int>(seen[at]));
        FILE* file = std::fopen(path, "r");
        if (!file) continue;
        int pid;
        while (std::fscanf(file, "%d", &pid) == 1) {
            char state;
            pid_t group;
            if (!process_state(pid, state, group) || group != child) continue;
            if (state == 'T') {
                std::fclose(file);
                return true;
            }
            seen.push_back(pid);
        }
        std::fclose(file);
    }
    return false;
}

// How long a child may be quiet before its group is looked at for a stopped program.
constexpr int kQuietMilliseconds = 1000;

// Relays between the terminal and the child until it ends or stops; returns its wait
// status.  The keyboard is looked at before each piece of output, so that Ctrl-C reaches a
// child that floods the screen at once.  output is the pseudo-terminal's master (keys go to
// it) or the pipe the child writes into.
int relay(pid_t child, int output, host::ChildScreen& child_screen, KeyQueue& keys, bool keys_from_terminal,
          bool& resized) {
    int status = 0;
    bool keyboard_open = keys_from_terminal;
    bool output_open = true;
    int wake = host::wake_descriptor();
    static char buffer[65536];
    for (;;) {
        if (host::take_resize()) {
            resized = true;
            host::follow_window();
            host::give_window_size();
            child_screen.resize();
        }
        pollfd entries[3] = {{output_open ? output : -1, POLLIN, 0}, {wake, POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        if (keys.waiting() > 0) entries[0].events |= POLLOUT;
        nfds_t count = keyboard_open && keys.waiting() < kMostKeysHeld ? 3 : 2;
        int ready = poll(entries, count, wake >= 0 ? kQuietMilliseconds : 10);
        // The whole group stops, as the terminal's stop key would have stopped it, and so
        // the shell that leads it reports its stop.
        if (ready == 0 && wake >= 0 && stopped_below(child)) kill(-child, SIGTSTP);
        if (ready < 0) {
            if (errno == EINTR) continue;
            // Nothing can be watched any more: the child is waited for all the same, never
            // left behind unreaped.
            while (waitpid(child, &status, WUNTRACED) < 0 && errno == EINTR) {
            }
            break;
        }
        if (entries[1].revents & POLLIN) host::take_wakes();
        if (count == 3 && (entries[2].revents & (POLLIN | POLLHUP | POLLERR))) {
            ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got > 0)
                keys.push(buffer, static_cast<size_t>(got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                keyboard_open = false;  // a terminal that hung up: the child is left to end
        }
        if (keys.waiting() > 0) keys.send(output);
        if (entries[0].revents & (POLLIN | POLLHUP)) {
            ssize_t got = read(output, buffer, sizeof buffer);
            if (got > 0)
                child_screen.show(buffer, static_cast<size_t>(got));
            else if (got == 0 || (errno != EINTR && errno != EAGAIN))
                output_open = false;  // a pipe the child closed
        }
        pid_t waited = waitpid(child, &status, WNOHANG | WUNTRACED);
        if (waited == child || (waited < 0 && errno != EINTR)) break;
    }
    // What the child wrote before it ended is in its terminal now: a share of it is shown at
    // once, the rest (with whatever background jobs add) at the prompt.
    if (output_open) host::show_waiting_output(output, child_screen);
    return status;
}

int32_t result_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) host::note_break();
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    if (WIFSTOPPED(status)) return 128 + WSTOPSIG(status);
    return 0;
}

// Programs run without the session's terminal (none could be opened) on kov's own, which
// kov gives them while they run.
bool on_own_terminal() { return host::terminal_failure() != 0 && host::input_is_terminal(); }

// Waits for a program that was started or goes on again until it ends or stops; a stopped
// one is kept as a job.
int32_t follow(host::StoppedJob& job, bool keys_from_terminal) {
    int status = 0;
    bool resized = false;
    bool on_session_terminal = job.output >= 0 && job.output == host::child_master();
    if (job.output < 0) {
        while (waitpid(job.pid, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
        // Written straight onto the terminal (not even a pipe could be had): what the screen
        // holds is unknown, and kov goes on below it.
        if (host::terminal_failure() != 0 && host::output_is_terminal()) {
            ScreenModel& model = host::screen();
            model.clear();
            model.move_to(model.rows() - 1, 0);
        }
    } else {
        KeyQueue keys;
        {
            host::ChildScreen child_screen;
            status = relay(job.pid, job.output, child_screen, keys, keys_from_terminal, resized);
            child_screen.finish();
            if (child_screen.left_alternate()) resized = true;
        }
        if (on_session_terminal)
            host::keys_typed_ahead(host::take_back_terminal(WIFSIGNALED(status), keys.any,
                                                            WIFSTOPPED(status) ? &job.modes : nullptr));
        host::keys_typed_ahead(keys.bytes.substr(keys.sent));
    }
    if (on_own_terminal()) {
        tcsetpgrp(STDIN_FILENO, getpgrp());
        host::modes_for_kov();
    }
    host::resume_terminal();
    // The terminal rearranged what it showed when the window changed (some reflow the
    // rows), so the screen is drawn again from the model, which the child's output went into.
    if (resized) host::repaint();
    bool stopped = WIFSTOPPED(status);
    host::note_stopped(stopped);
    host::note_ended(status);
    if (stopped)
        host::keep_stopped(std::move(job));
    else if (job.output >= 0 && !on_session_terminal)
        close(job.output);
    return result_of(status);
}

// What a job list shows of a program: the shell command, or the program and its arguments.
std::string command_of(const std::vector<std::string>& arguments) {
    std::string text;
    if (arguments.size() == 3 && arguments[1] == "-c")
        text = arguments[2];
    else
        for (const std::string& argument : arguments) text += (text.empty() ? "" : " ") + argument;
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

bool failure_reported = false;

}  // namespace

namespace platform {

bool swap_warning_due() { return false; }

int terminal_failure_due() {
    if (failure_reported || host::terminal_failure() == 0) return 0;
    failure_reported = true;
    return host::terminal_failure();
}

int32_t run_program(const char* path, const char* command_tail) {
    host::note_stopped(false);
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
    if ((keys_from_terminal || shows_on_terminal) && !host::open_child_terminal(error) &&
        host::terminal_failure() == 0) {
        set_error_number(error);
        return -1;
    }
    int master = host::child_master(), slave = host::child_slave();
    // Without the session's terminal, what a program shows comes through a pipe, so that it
    // still reaches the screen model.
    int output[2] = {-1, -1};
    if (master < 0 && shows_on_terminal && pipe2(output, O_CLOEXEC) == 0)
        fcntl(output[0], F_SETFL, fcntl(output[0], F_GETFL) | O_NONBLOCK);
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
        if (master >= 0) {
            if (keys_from_terminal) posix_spawn_file_actions_adddup2(&files, slave, STDIN_FILENO);
            if (shows_on_terminal) {
                posix_spawn_file_actions_adddup2(&files, slave, STDOUT_FILENO);
                posix_spawn_file_actions_adddup2(&files, slave, STDERR_FILENO);
            }
            posix_spawn_file_actions_addtcsetpgrp_np(&files, slave);
        } else if (keys_from_terminal) {
            posix_spawn_file_actions_addtcsetpgrp_np(&files, STDIN_FILENO);
        }
        posix_spawnattr_init(&attributes);
        sigset_t defaults, none;
        sigemptyset(&defaults);
        for (int number : {SIGINT, SIGQUIT, SIGPIPE, SIGTTOU, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGTTIN, SIGCHLD,
                           SIGCONT})
            sigaddset(&defaults, number);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        prepared = true;
    }
    posix_spawn_file_actions_t* actions = &files;
    posix_spawn_file_actions_t piped;
    if (output[1] >= 0) {
        posix_spawn_file_actions_init(&piped);
        if (keys_from_terminal) posix_spawn_file_actions_addtcsetpgrp_np(&piped, STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&piped, output[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&piped, output[1], STDERR_FILENO);
        actions = &piped;
    }
    if (on_own_terminal()) host::modes_for_children();
    pid_t child = -1;
    int spawn_error = posix_spawn(&child, argv[0], actions, &attributes, argv.data(), environ);
    if (output[1] >= 0) {
        posix_spawn_file_actions_destroy(&piped);
        close(output[1]);
    }
    if (spawn_error != 0) {
        if (master >= 0) host::take_back_terminal(false, false);
        if (output[0] >= 0) close(output[0]);
        if (on_own_terminal()) host::modes_for_kov();
        host::resume_terminal();
        set_error_number(host::dos_error(spawn_error));
        return -1;
    }
    host::StoppedJob job{0, child, master >= 0 ? master : output[0], command_of(arguments), {}};
    return follow(job, master >= 0 && keys_from_terminal);
}

int32_t job_resume(uint16_t number) {
    host::note_stopped(false);
    host::StoppedJob job;
    if (!host::take_job(number, job)) return -1;
    bool on_session_terminal = job.output >= 0 && job.output == host::child_master();
    host::emit_control("\x1b[0m");
    host::suspend_terminal();
    if (on_session_terminal) {
        host::give_window_size();
        host::give_modes(job.modes);
        tcsetpgrp(host::child_slave(), job.pid);
    } else if (on_own_terminal()) {
        host::modes_for_children();
        tcsetpgrp(STDIN_FILENO, job.pid);
    }
    kill(-job.pid, SIGCONT);
    return follow(job, on_session_terminal && host::input_is_terminal());
}

}  // namespace platform
