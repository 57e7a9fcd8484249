// How errno values become the DOS error numbers the shell's texts are indexed by.
#include <sys/wait.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/host.h"

namespace {

// Translates host results into what the shell can show. An errno value is looked up in a fixed
// table and becomes a DOS number at once, while a program's wait status is stored by note_ended
// and put into words when last_run_ending is called. The two halves share no state.
struct ErrorMapping {
    int errno_value;
    int dos_number;
};
constexpr ErrorMapping kErrors[] = {
    {ENOENT, 2},  {ENOTDIR, 2}, {ELOOP, 3},   {ENAMETOOLONG, 3}, {EMFILE, 4},  {ENFILE, 4},
    {EACCES, 5},  {EPERM, 5},   {EISDIR, 5},  {EROFS, 5},        {ETXTBSY, 5}, {EBADF, 6},
    {ENOMEM, 8},  {EFAULT, 9},  {EIO, 13},    {ENODEV, 15},      {ENXIO, 15},  {EBUSY, 16},
    {EXDEV, 17},  {EINVAL, 19}, {E2BIG, 20},  {ENOEXEC, 21},     {EDOM, 33},   {ERANGE, 34},
    {EEXIST, 35},
};

}  // namespace

namespace host {

int dos_error(int errno_value) {
    for (const ErrorMapping& mapping : kErrors)
        if (mapping.errno_value == errno_value) return mapping.dos_number;
    return 5;  // anything else refused us access
}

namespace {
// A raw wait status, not an exit code; the initial 0 decodes as a normal exit, so before any
// note_ended the text is "Exit status 0".
int last_status = 0;
}  // namespace

void note_ended(int status) { last_status = status; }

}  // namespace host

namespace platform {

// The text lives in a static buffer that the next call overwrites, so a caller keeping it must
// copy it.
const char* last_run_ending() {
    static char text[48];
    int status = host::last_status;
    if (WIFEXITED(status)) {
        std::snprintf(text, sizeof text, "Exit status %d\n", WEXITSTATUS(status));
    } else if (WIFSIGNALED(status)) {
        const char* name = sigabbrev_np(WTERMSIG(status));
        // Without an abbreviation the shorter format is used, and printf ignores the surplus null
        // name.
        std::snprintf(text, sizeof text, name ? "Ended by signal %d (SIG%s)\n" : "Ended by signal %d\n",
                      WTERMSIG(status), name);
    } else {
        // A status that is neither an exit nor a death by signal, such as a stop, has no text.
        return nullptr;
    }
    return text;
}

}  // namespace platform
