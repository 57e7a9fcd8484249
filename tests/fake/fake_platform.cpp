/*
 * Plays the part of DOS and its console for the tests: the shell calls the platform functions, and
 * each answers from one in-memory machine or records its effect there. A test calls reset, scripts
 * keys, files and program results on that machine, runs shell code, then checks the screen, the
 * output and the counters. Paths from the shell pass through resolve first, so that they match the
 * upper-case full names under which files and directories are kept. Scripted lists are used up
 * from the front, one entry at a time. Nearly every function dereferences the current machine
 * without a check, so a reset has to come first.
 */
#include "tests/fake/fake_platform.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#include "base/heap.h"
#include "platform/text_stream.h"

namespace fake {
namespace {

// Null before the first reset and after release_machine. It points into static storage, so it must
// never be passed to delete.
Machine* current = nullptr;
// Lives outside the machine, so release_machine leaves it alone; the next reset refills it, and
// pointers into the old heap must not be used after that.
std::vector<uint8_t> arena;

// Changes the ASCII letters alone, whatever the locale: 'a' (97) becomes 'A' (65), and bytes
// outside a to z stay as they are.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return text;
}

// Resolves a DOS path against the current drive and directory to "C:\DIR\NAME", with "."
// and ".." folded.  Built in one string: every program start and file the shell opens comes
// through here.
std::string resolve(const std::string& given) {
    // With C: current in C:\KOV, "..\a.txt" becomes "..\A.TXT"; full grows from "C:\" to "C:\KOV",
    // the ".." cuts it back to "C:\", and the result is "C:\A.TXT".
    Machine& m = *current;
    const std::string path = upper(given);
    const char* rest = path.c_str();
    int drive = m.drive;
    if (path.size() >= 2 && path[1] == ':') {
        drive = path[0] - 'A';
        rest += 2;
    }
    // A character before the colon that is no letter lands outside 0 to 25, as '1' does with -16.
    // The empty result matches no directory, and writable refuses it.
    if (drive < 0 || drive >= 26) return "";
    std::string full(1, static_cast<char>('A' + drive));
    full += ":\\";
    // Each component onto full: "." stays, ".." goes back one, never above the root.
    auto add_all = [&full](const char* text) {
        while (*text) {
            const char* end = std::strchr(text, '\\');
            size_t length = end ? static_cast<size_t>(end - text) : std::strlen(text);
            if (length == 2 && text[0] == '.' && text[1] == '.') {
                // For "C:\A\B" the last backslash is at 4, which leaves "C:\A". For "C:\A" it is
                // at 2, and the minimum of 3 keeps the root's own backslash.
                full.resize(std::max<size_t>(full.rfind('\\'), 3));
            } else if (length > 0 && !(length == 1 && text[0] == '.')) {
                // The root, three characters long, already ends in a backslash; a second one would
                // make names that match no stored key.
                if (full.size() > 3) full += '\\';
                full.append(text, length);
            }
            // Steps over the separator only if there was one, as otherwise the loop would run past
            // the terminating zero. Doubled backslashes give components of length 0, which add
            // nothing.
            text += length + (end ? 1 : 0);
        }
    };
    // A relative path starts from the directory of its own drive, so "D:X" uses the one kept for
    // D:. The + 3 skips the "D:\" that full already holds; an empty entry counts as the root.
    if (*rest != '\\' && m.current_dir[drive].size() > 3) add_all(m.current_dir[drive].c_str() + 3);
    add_all(rest);
    return full;
}

bool is_directory(const std::string& full) {
    // Compares whole strings, so a directory must be stored as resolve spells it: "C:\" for the
    // root, but "C:\DIR" without a backslash at the end.
    return std::find(current->directories.begin(), current->directories.end(), full) != current->directories.end();
}

}  // namespace

Machine& machine() { return *current; }

namespace {
// The machine's own place, used again by every reset: a fuzz input then pays neither for
// allocating the machine nor for the sanitizer's filling of it.  What the machine allocates
// itself goes when it is released, so each input frees all it took.
alignas(Machine) unsigned char machine_place[sizeof(Machine)];
}  // namespace

// The old machine has to be destroyed before the new one is built in the same storage, or its
// strings and containers would never be freed.
void reset_machine() {
    release_machine();
    current = new (machine_place) Machine;
    // Index 2 is C:, the drive a new machine starts on.
    current->current_dir[2] = "C:\\";
    // The error number is not part of the machine, so one left by an earlier test would otherwise
    // survive the reset.
    platform::set_error_number(0);
}

void release_machine() {
    // The destructor is called by hand because the storage is static. Clearing the pointer lets a
    // second release, or a reset after a release, pass without destroying anything twice.
    if (current) current->~Machine();
    current = nullptr;
}

void reset(size_t heap_size) {
    reset_machine();
    arena.assign(heap_size, 0xCC);
    // Must follow the assign, which may move the arena's storage. The names' budget also has to be
    // set after reset_machine, since a new machine starts with the default one.
    heap_init(arena.data(), arena.size());
    current->names.budget = heap_size;
}

std::string row(int number) {
    char buffer[ScreenModel::kMaxColumns + 1];
    current->screen.row_text(number - 1, buffer, sizeof buffer);
    return buffer;
}

uint8_t attribute(int row, int column) { return current->screen.attribute_at(row - 1, column - 1); }

void type(const std::string& bytes) { current->keys += bytes; }

// An extended key takes two bytes in the queue, a zero and then the scan code, and so counts as
// two in keys_read and resize_before_key.
void key_extended(uint8_t scan) {
    current->keys += '\0';
    current->keys += static_cast<char>(scan);
}

// The path is only put in upper case, not resolved, so it must be given in full with its drive. A
// file already there under that name is replaced.
void add_file(const std::string& dos_path, const std::string& contents) { current->files[upper(dos_path)] = contents; }

void add_directory(const std::string& dos_path) { current->directories.push_back(upper(dos_path)); }

}  // namespace fake

namespace platform {

using fake::current;

// Control never returns to the caller: the exception unwinds the shell's code and carries the
// status to whoever catches it.
void exit_program(int status) { throw fake::ProgramExit{status}; }
void write_stdout(const char* text) { current->out += text; }
void write_stderr(const char* text) { current->err += text; }

bool program_path(char* buffer, size_t capacity) {
    if (current->program.size() + 1 > capacity) return false;
    std::strcpy(buffer, current->program.c_str());
    return true;
}

bool user_home_directory(char* buffer, size_t capacity) {
    if (!current->users_have_homes) return false;
    // A home that does not fit is handed over as an empty string, still with true; false is kept
    // for a system whose users have no homes.
    std::string home = current->user_home.size() + 1 > capacity ? "" : current->user_home;
    std::strcpy(buffer, home.c_str());
    return true;
}

void console_set_colour(uint8_t colour) { current->screen.set_foreground(colour); }

void console_write(const char* bytes, size_t length) {
    // memchr checks the range once, where a loop here had every byte checked on its own.
    const char* end = bytes + length;
    // Each search starts one past the last bell. For the bytes 'a', 7, 'b', 7 it finds positions 1
    // and 3, then searches zero bytes and stops with two bells counted.
    for (const char* at = bytes; const void* bell = std::memchr(at, 7, static_cast<size_t>(end - at));
         at = static_cast<const char*>(bell) + 1)
        ++current->bells;
    current->screen.write(bytes, length);
}

void console_write_glyphs(const char* bytes, size_t length) {
    // Bytes written this way skip the search for bells, so a 7 here leaves the count unchanged.
    for (size_t i = 0; i < length; ++i) current->screen.write_glyph(static_cast<uint8_t>(bytes[i]));
}

bool case_sensitive_system() { return current->case_sensitive; }

void console_clear_screen() { current->screen.clear(); }
void console_clear_to_end_of_row() { current->screen.clear_to_end_of_row(); }

CursorPos console_cursor() {
    // The shell counts rows and columns from 1 and the screen model from 0; console_goto takes the
    // one off again.
    return CursorPos{static_cast<uint8_t>(current->screen.row() + 1), static_cast<uint8_t>(current->screen.column() + 1)};
}

void console_goto(CursorPos position) { current->screen.move_to(position.row - 1, position.column - 1); }
void console_set_cursor_shape(CursorShape shape) { current->cursor_shape = shape; }
// Set with machine().screen.resize(rows, columns); 80x25 after reset().
ScreenSize screen_size() {
    return ScreenSize{static_cast<uint8_t>(current->screen.columns()), static_cast<uint8_t>(current->screen.rows())};
}
bool console_direct_video() { return current->direct_video; }
void console_set_direct_video(bool on) { current->direct_video = on; }

// Without keys left a key is "ready" all the same, so that key_read ends the test instead of
// the wait spinning for ever.
bool key_ready() {
    // The scripted refusals come first, even with keys waiting: with not_ready_polls at 2, two
    // calls say no and the third looks at the keys.
    if (current->not_ready_polls > 0) {
        --current->not_ready_polls;
        return false;
    }
    return current->keys_read < current->keys.size() || !current->input_redirected;
}

uint8_t key_read() {
    if (current->keys_read >= current->keys.size()) throw fake::OutOfKeys{};
    // Comes after the check for keys, so a resize set for an index past the last byte never
    // happens. The default index is the largest size_t, which no key reaches.
    if (current->keys_read == current->resize_before_key) current->screen.resize(current->resize_rows, current->resize_columns);
    return static_cast<uint8_t>(current->keys[current->keys_read++]);
}

bool input_exhausted() { return current->input_redirected && current->keys_read >= current->keys.size(); }

bool take_break() {
    // The count goes up on each call, so a break_at_check of 0 matches no call and 3 matches the
    // third. A pending break is cleared even when the count alone gave the answer, so the two
    // together make one break.
    bool pending = ++current->break_checks == current->break_at_check || current->break_pending;
    current->break_pending = false;
    return pending;
}

bool take_break_key() {
    const std::string& keys = current->keys;
    // Looks for a zero followed by key_discard_line among the unread bytes. When found, everything
    // typed before it is dropped too: with the pair at 2 and 3, keys_read becomes 4. Without a
    // match nothing is consumed.
    for (size_t i = current->keys_read; i + 1 < keys.size(); ++i) {
        if (keys[i] != 0) continue;
        if (static_cast<uint8_t>(keys[i + 1]) == key_discard_line) {
            current->keys_read = i + 2;
            return true;
        }
        ++i;  // a scan code is no key of its own
    }
    return false;
}

uint16_t bios_equipment_list() { return current->equipment; }

DesqviewReply desqview_check() {
    if (!current->desqview) return DesqviewReply{0xFF, 0};
    return DesqviewReply{0, current->desqview_version};
}

// The segment returned here is the one screen_get_cell and screen_put_cell recognise as the shadow
// buffer; other segments go to the screen model.
uint16_t video_buffer_segment(uint16_t segment) { return current->desqview ? current->shadow_segment : segment; }

void desqview_interrupt(uint16_t function) { current->desqview_calls.push_back(function); }

uint16_t screen_get_cell(uint16_t segment, uint16_t offset) {
    if (current->desqview && segment == current->shadow_segment) {
        // The sum is wider than 16 bits, so an offset of FFFFh does not wrap to 0. A cell is two
        // bytes, low byte first: 41h then 07h reads as 0741h.
        if (offset + 1u >= current->shadow.size()) return 0;
        return static_cast<uint16_t>(current->shadow[offset] | current->shadow[offset + 1] << 8);
    }
    return current->screen.cell_at_offset(offset);
}

void screen_put_cell(uint16_t segment, uint16_t offset, uint16_t cell) {
    if (current->desqview && segment == current->shadow_segment) {
        if (offset + 1u >= current->shadow.size()) return;
        current->shadow[offset] = static_cast<uint8_t>(cell);
        current->shadow[offset + 1] = static_cast<uint8_t>(cell >> 8);
        return;
    }
    // Offsets are laid out by the fixed kColumns, not by the present width. If that is 80, offset
    // 162 is cell 81, so row 1, column 1, counted from 0. A cell outside is counted and still
    // passed on.
    const int row = offset / 2 / ScreenModel::kColumns, column = offset / 2 % ScreenModel::kColumns;
    if (row >= current->screen.rows() || column >= current->screen.columns()) ++current->cells_put_outside;
    current->screen.set_cell_at_offset(offset, cell);
}

void calendar_time(CalendarTime& result) { result = current->calendar; }
ClockTime dos_clock() { return current->clock; }

const char* env_get(const char* name) {
    size_t length = std::strlen(name);
    // The '=' must follow the name directly, so that PATH does not find PATHEXT. The pointer leads
    // into the stored entry and holds only until the environment changes.
    for (const std::string& entry : current->environment)
        if (entry.size() > length && entry.compare(0, length, name) == 0 && entry[length] == '=')
            return entry.c_str() + length + 1;
    return nullptr;
}

bool env_set(const char* entry) {
    std::string text = entry;
    size_t equals = text.find('=');
    // The name keeps its '=', so that setting "A=1" does not replace "AB=2".
    std::string name = text.substr(0, equals == std::string::npos ? text.size() : equals + 1);
    size_t used = 0;
    for (const std::string& e : current->environment) used += e.size() + 1;
    for (std::string& e : current->environment) {
        if (e.compare(0, name.size(), name) == 0) {
            // Each entry costs its length plus one. With "A=1" and "B=22" used is 9; changing the
            // first to "A=123" needs 9 - 3 + 5 = 11. A refused change leaves the environment as it
            // was.
            if (used - e.size() + text.size() > current->environment_capacity) return false;
            e = text;
            return true;
        }
    }
    if (used + text.size() + 1 > current->environment_capacity) return false;
    current->environment.push_back(text);
    return true;
}

const char* env_entry(size_t index) {
    return index < current->environment.size() ? current->environment[index].c_str() : nullptr;
}

struct Stream : TextStream {
    std::string data;  // the file as it was when opened
    size_t position = 0;
    // Offset in data from which reading fails; npos lies beyond every position, so such a stream
    // never fails.
    size_t fail_at = std::string::npos;
};

namespace {

// Hands the file over in blocks of the machine's read size, as a disk read would, so a CR LF
// can straddle two blocks.
int read_block(TextStream& text, const uint8_t*& bytes) {
    // The cast holds because read_block is only given to streams that stream_open made as Stream.
    Stream& stream = static_cast<Stream&>(text);
    if (stream.position >= stream.fail_at) {
        current->read_errors++;
        return -1;
    }
    // A block also ends at fail_at, so the bytes before it are still delivered. With 300 bytes, a
    // read size of 128 and a failure at 200, the calls return 128, 72 and then -1; without the
    // failure, 128, 128, 44 and then 0.
    size_t length = std::min({stream.data.size() - stream.position, current->read_size, stream.fail_at - stream.position});
    bytes = reinterpret_cast<const uint8_t*>(stream.data.data()) + stream.position;
    stream.position += length;
    return static_cast<int>(length);
}

}  // namespace

Stream* stream_open(const char* path) {
    std::string full = fake::resolve(path);
    if (fake::is_directory(full)) {
        set_error_number(5);
        return nullptr;
    }
    auto found = current->files.find(full);
    if (found == current->files.end()) {
        set_error_number(2);
        return nullptr;
    }
    ++current->opens;
    // The caller owns the stream and must give it to stream_close. Its data is a copy, so later
    // writes to the file do not reach a stream already open.
    Stream* stream = new Stream;
    stream->data = found->second;
    auto failing = current->failing_reads.find(full);
    if (failing != current->failing_reads.end()) stream->fail_at = failing->second;
    text_stream_start(*stream, read_block);
    return stream;
}

int stream_get(Stream* stream) {
    int byte = text_stream_get(*stream);
    // The test for byte >= 0 matters because refused_file_byte is -1 by default and would
    // otherwise match a negative result.
    return byte >= 0 && byte == current->refused_file_byte ? stream_refused : byte;
}

bool stream_at_end(Stream* stream) { return stream->state == TextStream::ended; }
bool stream_failed(Stream* stream) { return stream->state == TextStream::failed; }
void stream_close(Stream* stream) { delete stream; }

bool change_directory(const char* path) {
    // An empty path would resolve to the current directory and so seem to succeed.
    if (!*path) return false;
    std::string full = fake::resolve(path);
    if (full.empty() || !fake::is_directory(full)) return false;
    // Sets the directory of the drive named in the path, while the current drive stays;
    // select_drive changes that.
    current->current_dir[full[0] - 'A'] = full;
    return true;
}

void select_drive(uint8_t drive_number) {
    if (drive_number >= 26) return;
    std::string root = std::string(1, char('A' + drive_number)) + ":\\";
    bool empty = std::find(current->empty_drives.begin(), current->empty_drives.end(), drive_number) !=
                 current->empty_drives.end();
    // A drive that is neither listed as empty nor has its root among the directories is ignored
    // without a report; the caller learns the outcome from current_drive.
    if (empty || fake::is_directory(root)) current->drive = drive_number;
}

uint8_t current_drive() { return static_cast<uint8_t>(current->drive); }

bool current_directory(char* buffer, size_t capacity) {
    for (int empty : current->empty_drives)
        if (empty == current->drive) return false;
    std::string dir = current->current_dir[current->drive];
    // A drive whose directory was never set stands at its root.
    if (dir.empty()) dir = std::string(1, char('A' + current->drive)) + ":\\";
    if (dir.size() + 1 > capacity) return false;
    std::strcpy(buffer, dir.c_str());
    return true;
}

bool search_folder(const char* folder, FolderVisitor visit, void* context) {
    std::string full = fake::resolve(*folder ? folder : ".");
    if (full.empty() || !fake::is_directory(full)) return false;
    if (full.back() != '\\') full += '\\';
    // Backwards, so that nothing relies on the system handing names out in their order.
    std::vector<std::pair<std::string, uint8_t>> names;
    auto take = [&](const std::string& path, uint8_t kind) {
        // Keeps only what lies below the folder; the length test drops the folder itself, such as
        // "C:\" when the root is searched.
        if (path.size() <= full.size() || path.compare(0, full.size(), full) != 0) return;
        std::string name = path.substr(full.size());
        // Leaves out deeper levels: searching "C:\A\", the path "C:\A\B\X" gives "B\X" and is
        // dropped. B shows up only through its own entry in directories.
        if (name.find('\\') != std::string::npos) return;
        // Only files are tested by extension, so a folder named X.COM stays a folder. A name needs
        // more than four characters, so ".COM" alone is no program.
        if (!kind) {
            std::string extension = name.size() > 4 ? name.substr(name.size() - 4) : "";
            if (extension == ".COM" || extension == ".EXE" || extension == ".BAT") kind = entry_program;
        }
        names.emplace_back(name, kind);
    };
    for (const auto& file : current->files) take(file.first, 0);
    for (const std::string& directory : current->directories) take(directory, entry_folder);
    // The visitor runs after all names are copied, so it may change files or directories without
    // disturbing the walk. Folders come before files, since they were collected last.
    for (auto name = names.rbegin(); name != names.rend(); ++name) visit(name->first.c_str(), name->second, context);
    ++current->folder_searches;
    return true;
}

char folder_separator() { return '\\'; }
char path_list_separator() { return ';'; }

namespace {

bool writable(const std::string& full) {
    if (full.empty() || current->read_only.count(full)) {
        set_error_number(5);
        return false;
    }
    return true;
}

}  // namespace

bool file_append_line(const char* path, const char* line) {
    std::string full = fake::resolve(path);
    if (!writable(full)) return false;
    current->files[full] += std::string(line) + "\r\n";
    ++current->appends;
    return true;
}

int32_t file_create(const char* path) {
    std::string full = fake::resolve(path);
    if (!writable(full)) return -1;
    current->files[full].clear();
    current->open_writes.push_back(full);
    // The handle is an index into open_writes. Closing empties the entry but keeps its place, so
    // other handles stay valid and a write to a closed one returns false.
    return static_cast<int32_t>(current->open_writes.size() - 1);
}

bool file_write_line(int32_t handle, const char* line) {
    // A handle that was never given out, -1 included, makes at throw std::out_of_range.
    const std::string& full = current->open_writes.at(static_cast<size_t>(handle));
    if (full.empty()) return false;
    current->files[full] += std::string(line) + "\r\n";
    return true;
}

bool file_close(int32_t handle) {
    current->open_writes.at(static_cast<size_t>(handle)).clear();
    return true;
}

bool file_rename(const char* from, const char* to) {
    std::string source = fake::resolve(from), target = fake::resolve(to);
    auto found = current->files.find(source);
    if (found == current->files.end() || !writable(target)) return false;
    std::string contents = found->second;
    // The source is erased after its contents are copied and before the target is written, so
    // renaming a file to its own name keeps it.
    current->files.erase(found);
    current->files[target] = contents;
    return true;
}

bool file_delete(const char* path) {
    std::string full = fake::resolve(path);
    if (!writable(full)) return false;
    return current->files.erase(full) > 0;
}

bool swap_warning_due() { return std::exchange(current->swap_warning, false); }

int terminal_failure_due() { return std::exchange(current->terminal_failure, 0); }
bool job_control() { return current->job_control; }
size_t job_count() { return current->jobs.size(); }
// The command points into the stored job and holds until the jobs change; index must be below
// job_count.
Job job_at(size_t index) { return Job{current->jobs[index].first, current->jobs[index].second.c_str()}; }
bool last_run_stopped() { return current->stopped_last; }
uint32_t job_stops() { return current->job_stops; }
// Programs here end with a status alone, as on DOS.
const char* last_run_ending() { return nullptr; }
bool console_moves_cursor() { return true; }

namespace {

// Whether the program just started or resumed stops, and then its job.
int32_t stops_or_ends(int32_t result, uint16_t number, const std::string& command) {
    bool stops = current->job_control && !current->start_stops.empty() && current->start_stops.front();
    // An entry is used up even when job_control is off, so the list keeps step with the starts and
    // resumes that reach this point.
    if (!current->start_stops.empty()) current->start_stops.erase(current->start_stops.begin());
    current->stopped_last = stops;
    if (!stops) return result;
    // Zero marks a new start, which gets one more than the highest number in use: 4 beside jobs 1
    // and 3, or 1 when there are none. A resumed job keeps its number.
    if (number == 0) {
        for (const auto& job : current->jobs) number = std::max<uint16_t>(number, job.first);
        ++number;
    }
    current->jobs.emplace_back(number, command);
    ++current->job_stops;
    return 128 + 20;
}

}  // namespace

int32_t job_resume(uint16_t number) {
    for (auto at = current->jobs.begin(); at != current->jobs.end(); ++at) {
        if (at->first != number) continue;
        // Copied before the erase, which destroys the stored command. A job that stops again is
        // added back at the end of the list.
        std::string command = at->second;
        current->jobs.erase(at);
        current->resumed.push_back(number);
        return stops_or_ends(0, number, command);
    }
    return -1;
}

int32_t run_program(const char* path, const char* command_tail) {
    // Room for the starts of a typical test or fuzz input at once, instead of growing by one.
    if (current->starts.empty()) current->starts.reserve(16);
    // No program runs: the start is recorded, and the scripted lists decide its result, a break
    // and a stop. The environment is copied as it stands at this moment.
    current->starts.push_back(fake::ProgramStart{path, command_tail, {}, current->direct_video});
    if (current->starts_keep_environment) current->starts.back().environment = current->environment;
    int result = 0;
    if (!current->start_results.empty()) {
        result = current->start_results.front();
        current->start_results.erase(current->start_results.begin());
    }
    if (!current->start_breaks.empty()) {
        if (current->start_breaks.front()) current->break_pending = true;
        current->start_breaks.erase(current->start_breaks.begin());
    }
    if (current->names.lose_at_next_program) {
        current->names.lose_at_next_program = false;
        current->names.lost = true;
    }
    if (result == -1) set_error_number(current->start_error);
    // A start that fails leaves here, so it uses up entries of start_results and start_breaks but
    // none of start_stops, and last_run_stopped keeps its earlier answer.
    if (result == -1) return result;
    std::string command = command_tail;
    // For a tail of blanks alone, find_last_not_of gives npos, and adding 1 wraps to 0, so the
    // whole text is erased.
    command.erase(command.find_last_not_of(' ') + 1);
    return stops_or_ends(result, 0, command);
}

NameRef names_alloc(uint16_t size) {
    fake::NamesMemory& names = current->names;
    if (size == 0 || size > 384 || names.used + size > names.budget) return 0;
    std::vector<uint8_t> piece(size, 0xCD);
    NameRef place = reinterpret_cast<NameRef>(piece.data());
    // Moving the vector keeps its buffer, so the address taken before stays right both as the key
    // and as the caller's reference.
    names.pieces.emplace(place, std::move(piece));
    names.used += size;
    return place;
}

void names_free(NameRef piece, uint16_t size) {
    if (!piece) return;
    fake::NamesMemory& names = current->names;
    auto found = names.pieces.find(piece);
    // A second free, a wrong size or a piece from before names_memory_lost ends the process here.
    if (found == names.pieces.end() || found->second.size() != size) std::abort();
    names.used -= size;
    names.pieces.erase(found);
}

// Each piece is an allocation of its own, so the sanitizer sees an access past one.
void names_read(NameRef from, void* to, uint16_t length) { std::memcpy(to, reinterpret_cast<const void*>(from), length); }

void names_write(NameRef to, const void* from, uint16_t length) { std::memcpy(reinterpret_cast<void*>(to), from, length); }

// As on DOS: the memory is empty when the names were lost.
bool names_memory_lost() {
    fake::NamesMemory& names = current->names;
    if (!names.lost) return false;
    // The loss is reported once, and only this call empties the memory; until then the pieces can
    // still be read. Afterwards every older reference is void.
    names.lost = false;
    names.pieces.clear();
    names.used = 0;
    return true;
}

NamesMemory names_memory() {
    const fake::NamesMemory& names = current->names;
    // names_alloc keeps used within the budget, so the difference does not wrap unless a test
    // lowers the budget below what is in use.
    return NamesMemory{static_cast<unsigned long>(names.used), static_cast<unsigned long>(names.budget - names.used)};
}

}  // namespace platform
