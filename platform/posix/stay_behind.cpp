// The process kov was started as, left behind when kov moves into a session of its own (see
// child_terminal.cpp).  To the shell that started it, it is kov: it passes on the signals it
// is sent, stops when kov stops, and ends with kov's status.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

#include "platform/posix/host.h"

#ifdef KOV_LEFT_BEHIND_PROGRAM
#include "left_behind_program.h"
#endif

namespace host {
namespace {

pid_t kov_pid = 0;
int tty = -1;  // the terminal of the shell kov was started from

void pass_on(int number) {
    int saved = errno;
    kill(kov_pid, number);
    errno = saved;
}

void catch_and_pass_on(int number) {
    struct sigaction action {};
    action.sa_handler = pass_on;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
}

// kov stopped and gave the terminal back: stopped in its place, so that the shell takes the
// terminal and can bring kov back.  Sent on in the background (bg), it stops again as any
// program that wants the terminal there does, and kov goes on only in the foreground.
void stop_in_kovs_place() {
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    catch_and_pass_on(SIGTSTP);
    while (tty >= 0 && tcgetpgrp(tty) != getpgrp()) raise(SIGTTIN);
    kill(kov_pid, SIGCONT);
}

// What the process left behind is started as: no name a user would type.
constexpr const char* kLeftBehind = "kov (left behind)";

[[noreturn]] void stay_behind(pid_t kov) {
    kov_pid = kov;
    tty = isatty(STDIN_FILENO) ? STDIN_FILENO : isatty(STDOUT_FILENO) ? STDOUT_FILENO : -1;
    for (int number : {SIGWINCH, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGTSTP})
        catch_and_pass_on(number);
    // kov itself goes on after a stop, once it is in the foreground again.
    for (int number : {SIGCONT, SIGCHLD, SIGTTIN, SIGTTOU}) signal(number, SIG_DFL);
    int status = 0;
    for (;;) {
        if (waitpid(kov, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            _exit(1);
        }
        if (!WIFSTOPPED(status)) break;
        stop_in_kovs_place();
    }
    if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
    // kov was killed before it could put the terminal back.
    restore_terminal();
    int number = WIFSIGNALED(status) ? WTERMSIG(status) : SIGKILL;
    signal(number, SIG_DFL);
    raise(number);
    _exit(128 + number);
}

}  // namespace

[[noreturn]] void leave_behind(pid_t kov) {
    std::string pid = std::to_string(kov);
#ifdef KOV_LEFT_BEHIND_PROGRAM
    // The small program of left_behind.c, from memory: it holds a few pages for the session.
    int program = memfd_create(kLeftBehind, MFD_CLOEXEC);
    if (program >= 0) {
        std::string tty = std::to_string(terminal_descriptor()), modes = kernel_modes(),
                    reset = terminal_controls() ? "c" : "-";
        write_all(program, reinterpret_cast<const char*>(kLeftBehindProgram), sizeof kLeftBehindProgram);
        char* arguments[] = {const_cast<char*>(kLeftBehind), &pid[0], &tty[0], &modes[0], &reset[0], nullptr};
        syscall(SYS_execveat, program, "", arguments, environ, AT_EMPTY_PATH);
        close(program);
    }
#endif
    // Else kov's own program file, started afresh: it holds none of kov's memory either.
    std::string state = terminal_state();
    char* arguments[] = {const_cast<char*>(kLeftBehind), &pid[0], &state[0], nullptr};
    execve("/proc/self/exe", arguments, environ);
    stay_behind(kov);
}

bool left_behind(int argc, char** argv) {
    if (argc != 3 || std::strcmp(argv[0], kLeftBehind) != 0) return false;
    if (adopt_terminal_state(argv[2])) stay_behind(static_cast<pid_t>(std::atoi(argv[1])));
    return false;
}

}  // namespace host
