/* The process left behind (see stay_behind.cpp) as a program of a few kilobytes for Linux
   on x86-64, with no library at all, so that it holds next to no memory for the whole
   session.  kov starts it from memory as
       kov (left behind) KOV-PID TERMINAL-FD MODES RESET
   MODES: the terminal's first modes, the kernel's struct termios in hexadecimal; RESET: "c"
   when the terminal takes control sequences.  It does what stay_behind.cpp does. */

#define SYS_write 1
#define SYS_rt_sigaction 13
#define SYS_rt_sigreturn 15
#define SYS_ioctl 16
#define SYS_getpid 39
#define SYS_exit_group 231
#define SYS_wait4 61
#define SYS_kill 62
#define SYS_getpgid 121

#define SIGHUP 1
#define SIGINT 2
#define SIGQUIT 3
#define SIGKILL 9
#define SIGUSR1 10
#define SIGUSR2 12
#define SIGTERM 15
#define SIGCHLD 17
#define SIGCONT 18
#define SIGTSTP 20
#define SIGTTIN 21
#define SIGTTOU 22
#define SIGWINCH 28

#define SA_RESTORER 0x04000000
#define SA_RESTART 0x10000000
#define WUNTRACED 2
#define EINTR 4
#define TCSETSW 0x5403
#define TIOCGPGRP 0x540F

static long call(long number, long a, long b, long c, long d) {
    long result;
    register long r10 __asm__("r10") = d;
    __asm__ volatile("syscall"
                     : "=a"(result)
                     : "a"(number), "D"(a), "S"(b), "d"(c), "r"(r10)
                     : "rcx", "r11", "memory");
    return result;
}

struct action {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)(void);
    unsigned long mask;
};

void restore_signal(void);
__asm__(".text\n"
        "restore_signal:\n"
        "    mov $15, %eax\n"
        "    syscall\n");

static long kov;
static int tty = -1;
static unsigned char modes[64];
static int modes_known, reset;

static void pass_on(int number) { call(SYS_kill, kov, number, 0, 0); }

static void handle(int number, void (*handler)(int)) {
    struct action action = {handler, SA_RESTORER | SA_RESTART, restore_signal, 0};
    call(SYS_rt_sigaction, number, (long)&action, 0, sizeof action.mask);
}

#define SIG_DFL ((void (*)(int))0)

static void stop_self(int number) {
    handle(number, SIG_DFL);
    call(SYS_kill, call(SYS_getpid, 0, 0, 0, 0), number, 0, 0);
}

static long number_of(const char* text) {
    long value = 0;
    while (*text >= '0' && *text <= '9') value = value * 10 + (*text++ - '0');
    return value;
}

static int digit(char c) { return c >= 'a' ? c - 'a' + 10 : c - '0'; }

static void put_back_terminal(void) {
    /* kov's modes, as terminal.cpp puts them back (kModesBack), then the rendition. */
    static const char sequence[] =
        "\x1b[?25h\x1b" "7\x1b[?1049l\x1b" "7\x1b[r\x1b" "8\x1b[4l\x1b[?1l\x1b>"
        "\x1b[?9l\x1b[?1000l\x1b[?1001l\x1b[?1002l\x1b[?1003l\x1b[?1004l\x1b[?1005l\x1b[?1006l\x1b[?1015l"
        "\x1b[?7h\x1b[0m\x1b[0 q\x1b[?2004l";
    if (reset) call(SYS_write, 1, (long)sequence, sizeof sequence - 1, 0);
    if (modes_known) call(SYS_ioctl, tty, TCSETSW, (long)modes, 0);
}

__attribute__((used, noreturn)) static void run(long* stack) {
    long count = stack[0];
    char** arguments = (char**)(stack + 1);
    if (count != 5) call(SYS_exit_group, 1, 0, 0, 0);
    kov = number_of(arguments[1]);
    tty = (int)number_of(arguments[2]);
    const char* hex = arguments[3];
    for (int i = 0; i < (int)sizeof modes && hex[0] && hex[1]; ++i, hex += 2)
        modes[i] = (unsigned char)(digit(hex[0]) << 4 | digit(hex[1])), modes_known = 1;
    reset = arguments[4][0] == 'c';

    static const int passed[] = {SIGWINCH, SIGHUP, SIGTERM, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGTSTP};
    for (unsigned i = 0; i < sizeof passed / sizeof passed[0]; ++i) handle(passed[i], pass_on);
    static const int plain[] = {SIGCONT, SIGCHLD, SIGTTIN, SIGTTOU};
    for (unsigned i = 0; i < sizeof plain / sizeof plain[0]; ++i) handle(plain[i], SIG_DFL);

    int status = 0;
    for (;;) {
        long waited = call(SYS_wait4, kov, (long)&status, WUNTRACED, 0);
        if (waited == -EINTR) continue;
        if (waited < 0) call(SYS_exit_group, 1, 0, 0, 0);
        if ((status & 0xff) != 0x7f) break;
        /* kov stopped: stopped in its place; on in the foreground only. */
        stop_self(SIGTSTP);
        handle(SIGTSTP, pass_on);
        int group = 0;
        while (tty >= 0 && call(SYS_ioctl, tty, TIOCGPGRP, (long)&group, 0) == 0 &&
               group != call(SYS_getpgid, 0, 0, 0, 0))
            call(SYS_kill, call(SYS_getpid, 0, 0, 0, 0), SIGTTIN, 0, 0);
        call(SYS_kill, kov, SIGCONT, 0, 0);
    }
    if ((status & 0x7f) == 0) call(SYS_exit_group, (status >> 8) & 0xff, 0, 0, 0);
    /* kov was killed before it could put the terminal back. */
    put_back_terminal();
    int number = status & 0x7f;
    stop_self(number);
    call(SYS_exit_group, 128 + number, 0, 0, 0);
    for (;;) {
    }
}

__asm__(".text\n"
        ".global _start\n"
        "_start:\n"
        "    mov %rsp, %rdi\n"
        "    and $-16, %rsp\n"
        "    call run\n");
