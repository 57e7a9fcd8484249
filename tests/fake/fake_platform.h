// The unit tests' machine: a screen model (80x25 unless a test resizes it), scripted keys,
// a private environment, an in-memory file system with drive C:, recorded program starts, a
// settable clock.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/screen_model.h"

namespace fake {

// Thrown by platform::exit_program.
struct ProgramExit {
    int status;
};
// Thrown by platform::key_read when the scripted keys are used up.
struct OutOfKeys {};

struct ProgramStart {
    std::string path;
    std::string tail;
    std::vector<std::string> environment;
    bool direct_video = true;  // the console's setting while the program ran
};

// The memory for names: pieces of their own, each an exact allocation (so the sanitizer sees
// a byte past one), all given back with the machine.
struct NamesMemory {
    std::map<uintptr_t, std::vector<uint8_t>> pieces;
    size_t budget = 640 * 1024;  // reset() makes it the heap's size
    size_t used = 0;
    bool lose_at_next_program = false;  // a test sets it: the names do not survive the next program
    bool lost = false;
};

struct Machine {
    ScreenModel screen;
    NamesMemory names;
    std::array<uint8_t, 4000> shadow{};  // DESQview's buffer
    std::string keys;           // bytes still to be read
    size_t keys_read = 0;
    // The window takes this size just before the key of this index is read, as a terminal
    // window resized while the user types.
    size_t resize_before_key = static_cast<size_t>(-1);
    int resize_rows = 25, resize_columns = 80;
    int not_ready_polls = 0;       // key_ready says "no key" this many times before a key
    bool input_redirected = false; // input_exhausted once the keys are used up
    // Breaks: take_break() says yes once after a program that a break ended (start_breaks,
    // consumed with start_results), and at its break_at_check'th call (from 1), as if Ctrl-C
    // came then; take_break_key() takes a key_discard_line typed ahead.
    std::vector<bool> start_breaks;
    bool break_pending = false;
    int break_checks = 0;
    int break_at_check = 0;
    int bells = 0;
    int cells_put_outside = 0;  // screen_put_cell calls for a cell beyond the screen's edge
    bool direct_video = true;
    platform::CursorShape cursor_shape = platform::CursorShape::underline;
    uint16_t equipment = 0x0020;  // colour 80x25
    bool desqview = false;
    uint16_t desqview_version = 0x0209;
    uint16_t shadow_segment = 0x5000;
    std::vector<uint16_t> desqview_calls;
    std::vector<std::string> environment;
    size_t environment_capacity = 4096;  // bytes of entries the environment takes
    std::map<std::string, std::string> files;  // upper-case full DOS path -> contents
    size_t read_size = 128;                     // bytes a stream reads at a time
    std::map<std::string, size_t> failing_reads;  // path -> offset where reading fails
    int read_errors = 0;
    int opens = 0;                                // streams opened
    int folder_searches = 0;                      // search_folder calls that read a folder
    std::set<std::string> read_only;              // full DOS paths that cannot be written
    std::vector<std::string> open_writes;         // by handle: the file written, "" once closed
    int appends = 0;                              // lines appended with file_append_line
    std::vector<std::string> directories = {"C:\\"};
    std::string current_dir[26];
    int drive = 2;
    // Drive numbers that select_drive takes without a directory behind them (DOSBox does
    // so for letters with nothing mounted): their current directory cannot be read.
    std::vector<int> empty_drives;
    std::vector<ProgramStart> starts;
    bool starts_keep_environment = true;  // false: the starts leave their environment out
    std::vector<int> start_results;  // consumed front first; 0 when empty
    int start_error = 2;             // error number left by a result of -1
    bool swap_warning = false;       // the next swap_warning_due() says true, once
    int terminal_failure = 0;        // the next terminal_failure_due() says this, once
    // Stopped programs, as on the host: with job_control, a start whose entry of start_stops
    // is true stops (the first of start_stops is consumed with each start or resume) and
    // becomes a job; resumed lists the numbers job_resume was asked for.
    bool job_control = false;
    std::vector<bool> start_stops;
    std::vector<std::pair<uint16_t, std::string>> jobs;
    uint32_t job_stops = 0;
    bool stopped_last = false;
    std::vector<uint16_t> resumed;
    std::string out, err;            // standard output and standard error
    platform::CalendarTime calendar{5, 5, 14, 3, 6, 91, 3, 183, 0};  // Wed July 3, 1991 14:05:05
    platform::ClockTime clock{14, 5, 5, 27};
    std::string program = "C:\\KOV\\KOV.COM";
    bool users_have_homes = false;  // true: the host, whose users have a HOME
    std::string user_home;          // that HOME in DOS form; empty when it is not set
    bool case_sensitive = false;  // true: the system of the host build
    int refused_file_byte = -1;   // a byte the file streams refuse, as the host's refuse bad UTF-8
};

// The machine of the running test; reset() gives a fresh one and a fresh heap over an arena
// of heap_size bytes filled with CCh.
Machine& machine();
void reset(size_t heap_size = 640 * 1024);
// A fresh machine alone, for a caller that sets up the heap itself; release_machine lets
// the machine go until the next reset.
void reset_machine();
void release_machine();

// Text of a screen row (1-based), trailing blanks dropped.
std::string row(int number);
// Attribute of a cell (1-based row and column).
uint8_t attribute(int row, int column);

// Adds keys: plain bytes, and extended keys through key_extended(scan).
void type(const std::string& bytes);
void key_extended(uint8_t scan);

void add_file(const std::string& dos_path, const std::string& contents);
void add_directory(const std::string& dos_path);

}  // namespace fake
