// Keys from standard input, as DOS functions 0Bh and 07h give them.  The wait sleeps until a
// key, a signal or a background job's output comes, so an idle kov wakes for nothing;
// escape sequences become 0 and a scan code, and a bracketed paste arrives whole (see
// key_decoder.h).  While kov waits, what background jobs write on the children's terminal is
// shown.
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/platform.h"
#include "platform/posix/host.h"

namespace {

// How long a wait lasts when nothing can wake it (input at its end, a poll that failed).
constexpr int kPollMilliseconds = 50;
// How long the rest of an escape sequence may take to arrive before a lone Escape is the
// Escape key.
constexpr int kSequenceMilliseconds = 30;

std::vector<uint8_t> undecoded;
std::deque<uint8_t> codes;
bool end_of_input = false;
bool program_broke = false;  // a program died of SIGINT

// The terminal is gone: nobody is left to type or to read, so kov ends as a shell ends
// when its terminal hangs up.
[[noreturn]] void hung_up() { platform::exit_program(128 + SIGHUP); }

// Reads what standard input has within the timeout (-1: until something comes); false when
// nothing came, also when a signal or a background job's output ended the wait.
bool fill(int timeout_milliseconds) {
    if (end_of_input) return false;
    int wake = host::wake_descriptor();
    if (wake < 0 && timeout_milliseconds < 0) timeout_milliseconds = kPollMilliseconds;
    pollfd entries[3] = {{STDIN_FILENO, POLLIN, 0}, {wake, POLLIN, 0}, {host::child_master(), POLLIN, 0}};
    int ready = poll(entries, 3, timeout_milliseconds);
    if (ready < 0 && errno != EINTR) {
        usleep(kPollMilliseconds * 1000);  // rather than spin
        return false;
    }
    if (ready <= 0) return false;
    if (entries[1].revents & POLLIN) {
        host::take_wakes();
        host::reap_jobs();
    }
    if (entries[2].revents & POLLIN) host::show_background_output();
    if (!(entries[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
    uint8_t buffer[256];
    // Input that is not a terminal is read a byte at a time, as sh reads it, so that what
    // kov has not used is left for the programs it starts.
    size_t wanted = host::input_is_terminal() ? sizeof buffer : 1;
    ssize_t got = read(STDIN_FILENO, buffer, wanted);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return false;
    if (got <= 0) {
        if (host::input_is_terminal()) hung_up();
        end_of_input = true;
        return false;
    }
    undecoded.insert(undecoded.end(), buffer, buffer + got);
    return true;
}

keys::Decoder decoder;

void push_code(uint8_t code, void*) { codes.push_back(code); }

void decode(keys::More more) {
    size_t used = decoder.decode(undecoded.data(), undecoded.size(), more, push_code, nullptr);
    undecoded.erase(undecoded.begin(), undecoded.begin() + static_cast<long>(used));
}

void take_input(int timeout_milliseconds) {
    // The start of a sequence already waits: only briefly for its rest, never for good.
    if (!undecoded.empty()) timeout_milliseconds = kSequenceMilliseconds;
    if (fill(timeout_milliseconds)) decode(keys::More::may_follow);
    // The start of a sequence: wait briefly for its rest, then decide.  A paste takes as
    // long as it takes; its bytes are consumed as they come.
    while (!undecoded.empty() && codes.empty()) {
        if (!fill(kSequenceMilliseconds)) {
            decode(keys::More::none);
            break;
        }
        decode(keys::More::may_follow);
    }
    if (end_of_input) decode(keys::More::none);
}

}  // namespace

namespace host {

void note_break() { program_broke = true; }

void keys_typed_ahead(const std::string& bytes) {
    if (bytes.empty()) return;
    undecoded.insert(undecoded.end(), bytes.begin(), bytes.end());
    decode(keys::More::none);
}

}  // namespace host

namespace platform {

bool key_ready() {
    // The interrupt signal at the prompt does what Ctrl-C does.
    if (host::take_interrupt()) {
        codes.push_back(0);
        codes.push_back(key_discard_line);
    }
    if (host::take_resize()) {
        host::repaint();
        codes.push_back(0);
        codes.push_back(key_window_resized);
    }
    if (!codes.empty()) return true;
    // Keys typed in one go are taken together, with one write of what they drew.
    if (host::input_is_terminal() && fill(0)) decode(keys::More::may_follow);
    if (!codes.empty()) return true;
    host::flush_output();
    if (end_of_input) {
        // Nothing more will come: wait as a poll would, rather than spin.
        usleep(kPollMilliseconds * 1000);
        return false;
    }
    take_input(-1);
    return !codes.empty();
}

uint8_t key_read() {
    while (!key_ready())
        if (end_of_input && codes.empty()) return 0x1A;  // what DOS gives past the end: Ctrl-Z
    uint8_t code = codes.front();
    codes.pop_front();
    return code;
}

bool take_break() {
    bool broke = host::take_interrupt() || program_broke;
    program_broke = false;
    return broke;
}

// The keys typed meanwhile are read now; all but the break stay for the prompt.
bool take_break_key() {
    if (!host::input_is_terminal()) return false;
    if (fill(0)) decode(keys::More::may_follow);
    for (size_t i = 0; i + 1 < codes.size(); ++i) {
        if (codes[i] != 0) continue;
        if (codes[i + 1] == key_discard_line) {
            codes.erase(codes.begin(), codes.begin() + static_cast<long>(i + 2));
            return true;
        }
        ++i;
    }
    return false;
}

bool input_exhausted() {
    if (host::input_is_terminal()) return false;
    if (!codes.empty() || !undecoded.empty()) return false;
    if (!end_of_input) take_input(0);
    return end_of_input && codes.empty();
}

}  // namespace platform
