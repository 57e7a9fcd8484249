// The one door between KOV and the machine it runs on.
//
// Three implementations exist: platform/dos (KOV.COM, real DOS and BIOS services),
// platform/posix (kov on a terminal) and tests/fake (unit tests: an in-memory PC screen,
// scripted keys, a private environment, recorded program starts).  Nothing outside
// platform/ and tests/fake knows which one it is linked with.
//
// Texts crossing this header are bytes of code page 437, ended by a zero byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// ---------------------------------------------------------------- start and end

// Each backend's entry code sets up the console, the keyboard and the heap arena
// (heap_init of base/heap.h), then calls kov_main(), which never returns.

// Ends the program with the status; the console and the keyboard are put back first.
[[noreturn]] void exit_program(int status);

// Plain texts that bypass the console colours (the COMSPEC and pop-up failures).
void write_stdout(const char* text);
void write_stderr(const char* text);

// Full path of the running program in DOS form ("C:\KOV\KOV.COM"); false when unknown.
bool program_path(char* buffer, size_t capacity);

// The user's own home directory in DOS form where the system gives users homes (POSIX:
// HOME, "" when it is unset or not absolute); false on DOS, which has no such thing.
bool user_home_directory(char* buffer, size_t capacity);

// ---------------------------------------------------------------- console

enum class CursorShape : uint8_t { underline, block };

struct CursorPos {
    uint8_t row;     // 1-based, 1 is the top row
    uint8_t column;  // 1-based, 1 is the left edge
};

// Foreground colour (0..15) of the text written from now on; the background is untouched.
void console_set_colour(uint8_t colour);

// Writes bytes at the cursor.  13 returns to column 1, 10 moves down one row and keeps the
// column, 7 sounds the bell; every other byte is a glyph.  Past the last column of
// screen_size() the text wraps; below its last row the screen scrolls up.
void console_write(const char* bytes, size_t length);

// Writes every byte as its glyph, control bytes included (7 shows the dot, 13 the note), so
// that what the line editor shows is what the line holds.
void console_write_glyphs(const char* bytes, size_t length);

// Blank cells in the current colour, cursor to row 1, column 1.
void console_clear_screen();

// Blanks from the cursor to the end of its row, in the current colour; the cursor stays.
void console_clear_to_end_of_row();

CursorPos console_cursor();
void console_goto(CursorPos position);
void console_set_cursor_shape(CursorShape shape);

struct ScreenSize {
    uint8_t columns;
    uint8_t rows;
};

// The text screen the console writes on: on DOS 80 columns and the rows of the text mode
// (25, 43 or 50); on a terminal the window's size, which may change between two calls.
ScreenSize screen_size();

// Direct video on: cells are written into video memory; off: through the BIOS.
bool console_direct_video();
void console_set_direct_video(bool on);

// ---------------------------------------------------------------- keyboard

// DOS 21h/0Bh: a key (or a redirected input byte) is waiting.
bool key_ready();

// DOS 21h/07h: one byte without echo; an extended key arrives as 0, then its scan code.
uint8_t key_read();

// True when standard input is redirected and has nothing more to give (DOS 21h/4406h).
bool input_exhausted();

// What a terminal gives beyond the PC's keys, read like an extended key: 0, then one of
// these codes, which no PC keyboard sends.  The DOS backend produces only key_discard_line.
enum TerminalKey : uint8_t {
    key_refused = 0xF0,            // a control key that means nothing here: not a character
    key_character_refused = 0xF1,  // a typed character the line cannot hold: left out
    key_discard_line = 0xF2,       // Ctrl-C (the terminal's interrupt key), Ctrl-Break: the line goes
    key_paste_start = 0xF3,        // the characters up to key_paste_end are one paste
    key_paste_end = 0xF4,
    key_window_resized = 0xF5,     // the window has another size: the line is to be shown again
};

// A break came since the last call: Ctrl-C or Ctrl-Break at the keyboard (while a program
// ran too), the interrupt signal, or a program that one of them ended.  The call clears it;
// so does a break key read at the prompt.
bool take_break();

// Takes a Ctrl-C or Ctrl-Break typed ahead at the keyboard out of the keys waiting, together
// with the keys typed before it; true when there was one.  Redirected input is not read
// ahead: the programs KOV starts may read it.
bool take_break_key();

// ---------------------------------------------------------------- the system's conventions

// True where the programs and the file names of the system tell upper from lower case
// (POSIX), so the values the user defines keep the case they were typed in; false on DOS,
// where every text is taken in upper case.
bool case_sensitive_system();

// ---------------------------------------------------------------- display, BIOS, DESQview

// BIOS interrupt 11h.
uint16_t bios_equipment_list();

struct DesqviewReply {
    uint8_t al;   // FFh when DESQview is absent
    uint16_t bx;  // DESQview's version word otherwise
};

// DOS 21h/2Bh with AL=01h, CX=4445h, DX=5351h: the DESQview installation check.
DesqviewReply desqview_check();

// BIOS 10h/FEh with ES = segment and DI = 0; returns the ES it comes back with.
uint16_t video_buffer_segment(uint16_t segment);

// Interrupt 15h with AX = function (DESQview's API calls).
void desqview_interrupt(uint16_t function);

// One character cell (character in the low byte, attribute in the high byte) of the
// 80x25 text screen memory at segment:offset.
uint16_t screen_get_cell(uint16_t segment, uint16_t offset);
void screen_put_cell(uint16_t segment, uint16_t offset, uint16_t cell);

// ---------------------------------------------------------------- clock

struct CalendarTime {  // the standard calendar conversion of the current time, local
    int16_t second, minute, hour;
    int16_t day;        // 1..31
    int16_t month;      // 0..11, January is 0
    int16_t year;       // years since 1900
    int16_t weekday;    // 0..6, Sunday is 0
    int16_t year_day;   // 0..365
    int16_t daylight_saving;
};
void calendar_time(CalendarTime& result);

struct ClockTime {  // DOS 21h/2Ch
    uint8_t hour, minute, second, hundredths;
};
ClockTime dos_clock();

// ---------------------------------------------------------------- environment

// Value of the entry whose name part equals name exactly (case counts), or null.
const char* env_get(const char* name);

// Stores "NAME=value", replacing the entry with the same name or adding one at the end.
// False when the environment has no room for it.
bool env_set(const char* entry);

// The index-th entry ("NAME=value"), or null past the last one.
const char* env_entry(size_t index);

// ---------------------------------------------------------------- errors

// The error number (numbering of the error-text table) that the last failed file open
// or program start left behind; 0 when there has been none.
int error_number();
void set_error_number(int number);

// ---------------------------------------------------------------- memory for names

// The name tables live in memory of their own, so that they neither crowd the heap nor grow
// with KOV.COM's code.  DOS: blocks of conventional memory from DOS (48h), taken at the top
// of memory and only as the names need them, saved with the image while a program runs (and
// their memory given to it); the host: memory that grows with need.  A place in it is a NameRef; 0 is none.  A piece is at most
// 384 bytes, and is given back with the size it was taken with.
using NameRef = uintptr_t;

NameRef names_alloc(uint16_t size);  // 0 when there is no memory for it
void names_free(NameRef piece, uint16_t size);
void names_read(NameRef from, void* to, uint16_t length);
void names_write(NameRef to, const void* from, uint16_t length);

// As wide as the system counts memory: a host has more than 4 GB to give.
struct NamesMemory {
    unsigned long held;  // bytes taken for names
    unsigned long left;  // bytes that names can still have: the unused part and what more there is
};
NamesMemory names_memory();

// True once after a program when the names could not be brought back from the swap area
// (no memory for them, or the area was changed): the memory for names is empty then, and
// the tables must forget what they held.
bool names_memory_lost();

// ---------------------------------------------------------------- files

struct Stream;  // a text-mode read stream: CR LF arrives as LF, Ctrl-Z ends the file

// Opens path for reading; null on failure (the error number is set).
Stream* stream_open(const char* path);

// Next byte, or -1 at the end of the file or on a read error, or stream_refused for a
// character that a command line cannot hold.  The DOS backend hands out the file's bytes as
// they stand; the POSIX backend reads the file as UTF-8 and refuses what code page 437
// lacks, bytes that are not UTF-8 and control characters other than Tab (a NUL included).
constexpr int stream_refused = -2;
int stream_get(Stream* stream);
bool stream_at_end(Stream* stream);
bool stream_failed(Stream* stream);
void stream_close(Stream* stream);

// Text files written a line at a time.  Each line goes out with the system's line end (DOS
// CR LF, POSIX LF) and in the system's encoding (POSIX: UTF-8, Tab as itself).

// Adds the line at the end of the file (created when missing) in one write, so that lines
// that several programs add at once never mix.  False on failure (the error number is set).
bool file_append_line(const char* path, const char* line);

// A new, empty file for writing (one that exists is emptied); -1 on failure.
int32_t file_create(const char* path);
bool file_write_line(int32_t handle, const char* line);
bool file_close(int32_t handle);

// Renames from to to, replacing a file named to.  POSIX: in one step; DOS deletes to first.
bool file_rename(const char* from, const char* to);

// Deletes the file; false when it could not.
bool file_delete(const char* path);

// ---------------------------------------------------------------- drives and directories

bool change_directory(const char* path);     // DOS 3Bh
void select_drive(uint8_t drive_number);     // DOS 0Eh, A is 0
uint8_t current_drive();                     // DOS 19h, A is 0

// The current drive and directory as "C:\" or "C:\DOS\UTIL"; false when it cannot be read.
bool current_directory(char* buffer, size_t capacity);

// ---------------------------------------------------------------- folder search

// What a folder entry is, as a set of bits.
enum FolderEntryKind : uint8_t {
    entry_folder = 1,   // a folder
    entry_program = 2,  // a file the system runs (DOS: .COM, .EXE, .BAT; POSIX: executable)
};

// Calls visit for every entry of the folder (DOS form, "" for the current one), "." and ".."
// left out, in the order the system keeps them.  DOS searches with 4Eh/4Fh (8.3 names,
// upper case); POSIX reads the directory and leaves out the names code page 437 cannot
// hold.  The name is valid during the call only.  False when the folder cannot be read.
using FolderVisitor = void (*)(const char* name, uint8_t kind, void* context);
bool search_folder(const char* folder, FolderVisitor visit, void* context);

// The character that ends a folder's name in a path ('\' on DOS, '/' on POSIX), and the
// one between the folders of PATH (';' on DOS, ':' on POSIX).
char folder_separator();
char path_list_separator();

// ---------------------------------------------------------------- programs

// Starts the program at path with the command tail (for example "/c DIR *.TXT", or "" for
// an interactive command processor) and the shell's environment; waits for it.  Returns its
// exit status, or -1 when it could not be started (the error number is set).
int32_t run_program(const char* path, const char* command_tail);

// True once, after the first run for which the shell could not get out of the program's
// way (DOS: no XMS, EMS or swap file could hold its image); the shell says so.
bool swap_warning_due();

// ---------------------------------------------------------------- stopped programs

// Where programs can stop (POSIX job control: vim stops itself on Ctrl-Z, a stop signal can
// come from outside), run_program comes back when the program stops, with 128 plus the stop
// signal's number, and the terminal back in the shell's hands; the program is kept, stopped,
// as a job.  DOS programs never stop: there job_control() is false and there are no jobs.

struct Job {
    uint16_t number;      // from 1; kept while the job lives
    const char* command;  // as it was started; valid until the next call about jobs
};

#ifdef KOV_DOS
// Known when KOV.COM is built, so that the job commands are left out of it.
constexpr int terminal_failure_due() { return 0; }
constexpr bool job_control() { return false; }
constexpr size_t job_count() { return 0; }
constexpr Job job_at(size_t) { return Job{0, ""}; }
constexpr bool last_run_stopped() { return false; }
constexpr uint32_t job_stops() { return 0; }
constexpr int32_t job_resume(uint16_t) { return -1; }
constexpr const char* last_run_ending() { return nullptr; }
constexpr bool console_moves_cursor() { return true; }
#else
// Once, after the first run that found no terminal of their own for programs (POSIX: no
// pseudo-terminal could be opened), the error number that left; 0 otherwise.  Programs then
// run on the shell's terminal, without the session's.
int terminal_failure_due();

bool job_control();

// The stopped programs, in the order they stopped: index 0 the oldest, the last the newest.
size_t job_count();
Job job_at(size_t index);

// The program of the last run_program or job_resume stopped instead of ending; it is then
// the newest job.
bool last_run_stopped();

// How many times programs have stopped in this session, so that a warning about stopped
// programs can be given again after each new stop.
uint32_t job_stops();

// Brings the job with the number back onto the terminal and waits for it as run_program
// does, with the same result; -1 when there is no such job.
int32_t job_resume(uint16_t number);

// How the program of the last run that ended with a non-zero status ended, followed by a line
// feed as the error texts are: "Exit status 1", "Ended by signal 9 (SIGKILL)"; null where the
// system tells nothing more than the status (DOS).
const char* last_run_ending();

// The console can put its cursor anywhere (POSIX: not on a terminal that takes no cursor
// movement, TERM=dumb), as the pop-up list needs; the PC's always can.
bool console_moves_cursor();
#endif

}  // namespace platform

// The shell itself (shell/main_loop.cpp).
[[noreturn]] void kov_main();
