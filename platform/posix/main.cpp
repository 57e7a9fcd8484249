// The entry of kov on a POSIX terminal: the heap's arena, the terminal, then the shell.
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "base/heap.h"
#include "platform/platform.h"
#include "platform/posix/host.h"

namespace {
// The same 640 KiB the DOS program may at best have, so exhausted memory behaves alike.
alignas(16) unsigned char arena[640 * 1024];

// The version the banner shows, which the shell builds above this layer; the host's
// tests hold the two alike.
constexpr char version_answer[] =
    "kov V3.5.1QX/BC\n"
    "Copyright (c) 2026 The KOV developers. MIT licence: see LICENSE.\n";

constexpr char help_answer[] =
    "Usage: kov\n"
    "       kov --help | --version\n"
    "An interactive DOS-style command line: it edits and remembers command lines, expands\n"
    "symbols and logical names, runs its built-in commands and hands every other command\n"
    "to the shell named by COMSPEC, which must be set (COMSPEC=/bin/sh kov).\n"
    "Leave it with EXIT. Any other argument is ignored. The manual page is kov(1).\n";

// --help or --version alone is answered on standard output, as POSIX programs do, before
// the terminal is touched; every other argument is ignored, as on DOS.
bool answered(int argc, char** argv, int& status) {
    if (argc != 2) return false;
    const char* answer = nullptr;
    if (std::strcmp(argv[1], "--help") == 0) answer = help_answer;
    if (std::strcmp(argv[1], "--version") == 0) answer = version_answer;
    if (!answer) return false;
    size_t left = std::strlen(answer);
    while (left > 0) {
        ssize_t written = write(STDOUT_FILENO, answer, left);
        if (written <= 0) {
            status = 1;
            return true;
        }
        answer += written;
        left -= static_cast<size_t>(written);
    }
    status = 0;
    return true;
}
}  // namespace

int main(int argc, char** argv) {
    // kov's arguments are ignored, but for the form in which the process it leaves behind is
    // started (child_terminal.cpp), and --help or --version alone.
    host::left_behind(argc, argv);
    int status = 0;
    if (answered(argc, argv, status)) return status;
    heap_init(arena, sizeof arena);
    host::start_terminal();
    kov_main();
}
