#include "tests/fuzz/fuzz_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/heap.h"
#include "core/comspec.h"
#include "core/messages.h"
#include "input/acquisition.h"
#include "shell/start.h"
#include "tests/fake/fake_platform.h"

namespace fuzz {

Input read_input(const uint8_t* data, size_t size) {
    if (size >= 2 && data[0] == 0xFF)
        return Input{1024 + static_cast<size_t>(data[1]) * 64, std::string(reinterpret_cast<const char*>(data) + 2, size - 2)};
    return Input{640 * 1024, std::string(reinterpret_cast<const char*>(data), size)};
}

namespace {
// The fuzzers' heap keeps each block apart and takes the arena's size as a budget only, so
// no arena is built: this byte stands for its start.
unsigned char arena_origin;
}  // namespace

Shell::Shell(size_t heap_size) {
    fake::reset_machine();
    // No target reads the environment a program was started with, and copying it for every
    // external command was a good part of the time.
    fake::machine().starts_keep_environment = false;
    heap_init(&arena_origin, heap_size);
    // Texts of the last input went with its heap: forget them, as start-up would find them.
    reset_shell_state();
    SET_COLOURS(1);
    fake::machine().environment = {"COMSPEC=C:\\COMMAND.COM", "PROMPT=$P$G"};
    comspec_path = heap_text("C:\\COMMAND.COM");
}

Shell::~Shell() {
    // The stream belongs to the fake file system, not to the shell's heap.
    if (cmdfile_stream) platform::stream_close(cmdfile_stream);
    cmdfile_stream = nullptr;
    heap_init(&arena_origin, 0);
    fake::release_machine();
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        lines.emplace_back(text, start, end - start);
        start = end + 1;
    }
    return lines;
}

std::string clean_reference(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string out;
    bool after_white = false;
    for (; i < text.size() && text[i] != '!' && text[i] != 0; ++i) {
        char c = text[i];
        bool white = (c >= 9 && c <= 13) || c == ' ';
        if (white) {
            if (!after_white) out += ' ';
        } else {
            out += c;
        }
        after_white = white;
    }
    return out;
}

std::string as_command(const std::string& text, size_t limit) {
    std::string out;
    for (char c : clean_reference(text))
        if (c != ';') out += c;
    if (out.size() > limit) out.resize(limit);
    return out;
}

std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

namespace {

void print_text(const char* label, const std::string& text) {
    std::fprintf(stderr, "  %s (%zu): \"", label, text.size());
    for (unsigned char c : text) {
        if (c >= 32 && c < 127 && c != '"' && c != '\\')
            std::fputc(c, stderr);
        else
            std::fprintf(stderr, "\\x%02X", c);
    }
    std::fprintf(stderr, "\"\n");
}

}  // namespace

void fail(const char* what, const std::string& input, const std::string& got, const std::string* expected) {
    std::fprintf(stderr, "\nFUZZ CHECK FAILED: %s\n", what);
    print_text("input", input);
    print_text("got", got);
    if (expected) print_text("expected", *expected);
    std::abort();
}

}  // namespace fuzz
