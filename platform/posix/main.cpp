// The entry of kov on a POSIX terminal: the heap's arena, the terminal, then the shell.
#include <cstdlib>

#include "base/heap.h"
#include "platform/platform.h"
#include "platform/posix/host.h"

namespace {
// The same 640 KiB the DOS program may at best have, so exhausted memory behaves alike.
alignas(16) unsigned char arena[640 * 1024];
}  // namespace

int main(int argc, char** argv) {
    // kov's arguments are ignored, but for the form in which the process it leaves behind is
    // started (child_terminal.cpp).
    host::left_behind(argc, argv);
    heap_init(arena, sizeof arena);
    host::start_terminal();
    kov_main();
}
