// Runs kov in a pseudo-terminal of 80x25 and records its screen as a PC would hold it.
//
//   kov_host_driver --kov PATH --cwd DIR --out DIR [--keys FILE] [--env NAME=VALUE]...
//                   [--unset NAME]... [--timeout SECONDS] [--quiet MILLISECONDS]
//
// The keys file has one key a line, as the hexadecimal bytes the terminal sends for it.
// Before each key the driver waits until kov has been quiet for a while, then writes the
// screen to DIR/frame-NNN.bin; after kov ends it writes DIR/final.bin and DIR/status (the
// exit status, or "timeout").  A screen file is 4000 bytes of cells (CP437 character, then
// attribute), the video mode (3, or 7 when NO_COLOR is set), the cursor row and column
// (0-based) and the cursor's start and end scan lines.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <vterm.h>

#include "platform/posix/renditions.h"

namespace {

constexpr int kRows = 25;
constexpr int kColumns = 80;

struct Options {
    std::string kov, cwd, out, keys;
    std::vector<std::pair<std::string, const char*>> environment;  // value null: removed
    double timeout = 20;
    int quiet_milliseconds = 100;
};

double now() {
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

[[noreturn]] void usage(const char* message) {
    std::fprintf(stderr, "kov_host_driver: %s\n", message);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc) usage(("missing value after " + flag).c_str());
        const char* value = argv[++i];
        if (flag == "--kov") options.kov = value;
        else if (flag == "--cwd") options.cwd = value;
        else if (flag == "--out") options.out = value;
        else if (flag == "--keys") options.keys = value;
        else if (flag == "--timeout") options.timeout = std::atof(value);
        else if (flag == "--quiet") options.quiet_milliseconds = std::atoi(value);
        else if (flag == "--env" || flag == "--unset") {
            std::string entry = value;
            size_t equals = entry.find('=');
            if (flag == "--unset") options.environment.emplace_back(entry, nullptr);
            else if (equals == std::string::npos) usage("--env wants NAME=VALUE");
            else options.environment.emplace_back(entry.substr(0, equals), value + equals + 1);
        } else usage(("unknown option " + flag).c_str());
    }
    if (options.kov.empty() || options.out.empty()) usage("--kov and --out are required");
    if (options.cwd.empty()) options.cwd = ".";
    return options;
}

std::vector<std::string> child_environment(const Options& options) {
    const char* path = std::getenv("PATH");
    const char* home = std::getenv("HOME");
    std::vector<std::pair<std::string, std::string>> entries = {
        {"TERM", "xterm-256color"},
        {"COMSPEC", "/bin/sh"},
        {"PATH", path ? path : "/usr/local/bin:/usr/bin:/bin"},
        {"HOME", home ? home : options.cwd},
        {"LANG", "C.UTF-8"},
    };
    for (const auto& [name, value] : options.environment) {
        bool replaced = false;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->first != name) continue;
            if (value) it->second = value;
            else entries.erase(it);
            replaced = true;
            break;
        }
        if (!replaced && value) entries.emplace_back(name, value);
    }
    std::vector<std::string> result;
    for (const auto& [name, value] : entries) result.push_back(name + "=" + value);
    return result;
}

std::vector<std::string> read_keys(const std::string& file) {
    std::vector<std::string> keys;
    if (file.empty()) return keys;
    std::ifstream input(file);
    if (!input) usage(("cannot read " + file).c_str());
    std::string line;
    while (std::getline(input, line)) {
        std::string bytes;
        std::istringstream words(line);
        std::string hex;
        while (words >> hex) bytes += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
        keys.push_back(bytes);
    }
    return keys;
}

class Terminal {
public:
    Terminal(int master, bool monochrome) : master_(master), monochrome_(monochrome) {
        vt_ = vterm_new(kRows, kColumns);
        vterm_set_utf8(vt_, 1);
        vterm_output_set_callback(vt_, &Terminal::on_output, this);
        screen_ = vterm_obtain_screen(vt_);
        vterm_screen_enable_altscreen(screen_, 1);
        static const VTermScreenCallbacks callbacks = {nullptr, nullptr, nullptr, &Terminal::on_property,
                                                       nullptr, nullptr, nullptr, nullptr};
        vterm_screen_set_callbacks(screen_, &callbacks, this);
        vterm_screen_reset(screen_, 1);
    }
    ~Terminal() { vterm_free(vt_); }

    // Reads what kov wrote within the timeout; false once its terminal is closed.
    bool pump(int timeout_milliseconds) {
        pollfd entry{master_, POLLIN, 0};
        int ready = poll(&entry, 1, timeout_milliseconds);
        if (ready <= 0) return true;
        char buffer[8192];
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) {
            vterm_input_write(vt_, buffer, static_cast<size_t>(got));
            last_output_ = now();
            return true;
        }
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) return true;
        return false;
    }

    double last_output() const { return last_output_; }
    // A key sent counts as activity: quiet is measured from it.
    void mark_activity() { last_output_ = now(); }

    std::string dump() const {
        std::string cells;
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                VTermScreenCell cell;
                std::memset(&cell, 0, sizeof cell);
                vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
                cells += static_cast<char>(renditions::character_of(cell));
                cells += static_cast<char>(renditions::attribute_of(screen_, cell, monochrome_));
            }
        }
        VTermPos cursor;
        vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
        cells += static_cast<char>(monochrome_ ? 7 : 3);
        cells += static_cast<char>(cursor.row);
        cells += static_cast<char>(cursor.col);
        bool block = cursor_shape_ == VTERM_PROP_CURSORSHAPE_BLOCK;
        cells += static_cast<char>(block ? 0 : 6);
        cells += static_cast<char>(7);
        return cells;
    }

private:
    static void on_output(const char* bytes, size_t length, void* user) {
        // Answers to kov's queries (cursor position reports and the like).
        int fd = static_cast<Terminal*>(user)->master_;
        while (length > 0) {
            ssize_t written = write(fd, bytes, length);
            if (written <= 0) return;
            bytes += written;
            length -= static_cast<size_t>(written);
        }
    }

    static int on_property(VTermProp property, VTermValue* value, void* user) {
        if (property == VTERM_PROP_CURSORSHAPE) static_cast<Terminal*>(user)->cursor_shape_ = value->number;
        return 1;
    }

    int master_;
    bool monochrome_;
    VTerm* vt_;
    VTermScreen* screen_;
    int cursor_shape_ = VTERM_PROP_CURSORSHAPE_BLOCK;
    double last_output_ = now();
};

void write_file(const std::string& path, const std::string& data) {
    std::ofstream output(path, std::ios::binary);
    output.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!output) usage(("cannot write " + path).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    std::vector<std::string> environment = child_environment(options);
    bool monochrome = false;
    for (const std::string& entry : environment)
        if (entry.rfind("NO_COLOR=", 0) == 0 && entry.size() > 9) monochrome = true;
    std::vector<std::string> keys = read_keys(options.keys);

    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::string program = options.kov;
    char* child_argv[] = {&program[0], nullptr};

    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    int master = -1;
    pid_t child = forkpty(&master, nullptr, nullptr, &size);
    if (child < 0) usage("forkpty failed");
    if (child == 0) {
        if (chdir(options.cwd.c_str()) != 0) _exit(126);
        // The runner copies kov for each scenario from several threads: a copy still open
        // for writing in another thread's fork makes the program busy for a moment.
        for (int attempt = 0; attempt < 200; ++attempt) {
            execve(child_argv[0], child_argv, envp.data());
            if (errno != ETXTBSY) break;
            usleep(10000);
        }
        _exit(127);
    }

    Terminal terminal(master, monochrome);
    double deadline = now() + options.timeout;
    bool open = true;
    int status = 0;
    bool ended = false;
    auto check_end = [&] {
        if (!ended && waitpid(child, &status, WNOHANG) == child) ended = true;
    };

    for (size_t index = 0; index < keys.size() && open; ++index) {
        // Quiet: nothing written for a while, so kov waits for its next key.
        while (open && now() < deadline && (now() - terminal.last_output()) * 1000 < options.quiet_milliseconds)
            open = terminal.pump(10);
        check_end();
        if (!open || ended || now() >= deadline) break;
        char name[64];
        std::snprintf(name, sizeof name, "/frame-%03zu.bin", index + 1);
        write_file(options.out + name, terminal.dump());
        const std::string& key = keys[index];
        if (write(master, key.data(), key.size()) < 0) break;
        terminal.mark_activity();
    }
    while (open && now() < deadline) {
        open = terminal.pump(20);
        check_end();
        if (ended) {
            // Take what is still in the terminal, then stop.
            while (terminal.pump(50) && now() - terminal.last_output() < 0.05) {
            }
            break;
        }
    }
    // Its terminal closed a moment before it can be waited for.
    for (int i = 0; i < 200 && !ended && !open; ++i) {
        check_end();
        if (!ended) usleep(10000);
    }
    std::string result;
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        result = "timeout";
    } else if (WIFEXITED(status)) {
        result = std::to_string(WEXITSTATUS(status));
    } else {
        result = std::to_string(128 + WTERMSIG(status));
    }
    write_file(options.out + "/final.bin", terminal.dump());
    write_file(options.out + "/status", result + "\n");
    return 0;
}
