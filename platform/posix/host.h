// What the files of the POSIX backend share: the terminal, the screen model beside it, the
// DOS-path mapping and the text conversions.  Nothing outside platform/posix includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/ioctl.h>
#include <sys/types.h>
#include <termios.h>

#include "platform/screen_model.h"

namespace host {

// ---- terminal (terminal.cpp)

// The PC screen as kov has drawn it; everything written to the terminal goes into it too.
ScreenModel& screen();

// Puts the terminal into raw mode (no echo, no signals, no output post-processing) and
// clears it; restore_terminal puts it back.  Both are safe to call more than once.
void start_terminal();
void restore_terminal();
// After a child program has had the terminal: rendition, cursor shape and position again as
// the model says.
void resume_terminal();
// Before a child program has the terminal: output flushed, pastes no longer marked.
void suspend_terminal();
// The model takes the window's size (rows pushed off the top when it lost rows below the
// cursor), then is drawn again whole.
void follow_window();
void repaint();
// Draws the model's cells first to last of a row (0-based) where they are, wide characters
// whole; the cursor is left behind them.
void draw_cells(int row, int first, int last);

bool input_is_terminal();
bool output_is_terminal();
// The output is a terminal that takes cursor, clear and rendition sequences (TERM is set and
// not "dumb"); otherwise only the text is written.
bool terminal_controls();
bool monochrome();

// On a terminal that cannot move its cursor (TERM=dumb): the terminal's cursor is where the
// model's is (after a program, a clear); and the rows the model changed where the terminal
// could not follow, shown again on a fresh row (flush_output does so before every wait).
void terminal_follows_model();
void show_changed_rows();

// Buffered terminal output; flush before every wait.
void emit(const char* bytes, size_t length);
void emit(const std::string& text);
void flush_output();

// Sends the rendition of a PC attribute unless the terminal already has it.
void use_attribute(uint8_t attribute);
// The attribute the terminal's rendition stands for now.
uint8_t terminal_attribute();
// The terminal was given a rendition of another's: the next use_attribute sends its own.
void forget_rendition();
void emit_cursor_position(int row, int column);  // 0-based
void emit_cursor_shape();
// A control sequence, left out when the terminal takes none.
void emit_control(const char* sequence);
void emit_glyph(uint8_t character);

// Rows and columns of the real terminal (80x25 when unknown).
void terminal_size(int& rows, int& columns);

// Set by SIGWINCH, and after kov was stopped and goes on; take_resize clears it.
bool take_resize();

// Set by SIGINT, which kov catches; take_interrupt clears it.
bool take_interrupt();

// Readable after any signal kov waits for (a resize, a child that stopped or ended, going on
// after a stop): a wait that includes it misses none, however close it came.  take_wakes
// empties it; the flags above still say what came.
int wake_descriptor();
void take_wakes();

// The terminal's modes as kov found them (Ctrl-Z aside, which stays a key), for a child that
// reads the terminal itself; and kov's own again.
void modes_for_children();
void modes_for_kov();

// Writes all of it, waiting while the terminal takes no more.  Safe in a signal handler.
void write_all(int fd, const char* bytes, size_t length);

// ---- texts (encoding.cpp)

// The bytes 01h-1Fh and 7Fh of a command line are glyphs the user saw (a typed heart is 03h)
// and leave as those characters; plain output keeps its line ends and bells as controls.
enum class Controls { as_glyphs, keep };
std::string to_utf8(const char* cp437_text);  // as_glyphs
std::string to_utf8(const char* cp437_text, size_t length, Controls controls);
std::string to_cp437(const std::string& utf8_text);  // unknown characters become "?"

// ---- paths (paths.cpp)

// The host path of a DOS path: drive C: (or no drive) is the host's root, backslashes and
// slashes separate names, each name stays as given (the host tells its cases apart).  A
// relative path stays relative.  False (with a DOS error number) for another drive.
bool host_path(const char* dos_path, std::string& result, int& error);
// "C:\..." for a host path, backslashes, the names' own case.
std::string dos_path(const std::string& absolute_host_path);

// The program a command word names, in the case it was typed in: a DOS path maps to the
// host file, a bare name goes to the shell as it stands, which finds it along PATH.
std::string resolve_command_word(const std::string& word);

// ---- programs (program.cpp)

// The argument vector a program is started with: "/c COMMAND rest" (the command processor's
// form) becomes "-c" and one shell command, the command word resolved as above and the rest
// unchanged; any other tail is split at blanks.
std::vector<std::string> program_arguments(const std::string& program, const char* command_tail);

// ---- errors (errors.cpp)

int dos_error(int errno_value);

// What restore_terminal needs, as a text for a program started afresh, and taking it there.
std::string terminal_state();
bool adopt_terminal_state(const char* state);
// For a program without the C library: the terminal whose modes kov changed (-1: none), and
// the modes it had, the kernel's struct termios in hexadecimal ("-": none).
int terminal_descriptor();
std::string kernel_modes();

// ---- the process left behind (stay_behind.cpp)

// Never returns: the process kov was started as waits for kov, the given child, in its
// place (see child_terminal.cpp).  It starts kov's own program file afresh for that, so that
// none of kov's memory stays behind with it, and waits as this copy where it cannot.
[[noreturn]] void leave_behind(pid_t kov);
// When the arguments are those leave_behind starts the program with: waits for kov and
// never returns.  Otherwise false.
bool left_behind(int argc, char** argv);

// ---- the children's terminal (child_terminal.cpp)

// Opens the pseudo-terminal of the session, which kov leads from then on; false (with a DOS
// error number) when it cannot.  A failure is final: it is not tried again, and
// terminal_failure() keeps its error number.
bool open_child_terminal(int& error);
int terminal_failure();
int child_master();  // -1 until opened
int child_slave();
// The window's size, as children are to see it, and handing it to their terminal.
winsize child_window();
void give_window_size();
// After a child: the terminal back to kov, and what the child was given (when keys were
// given) but did not read.  A child that was killed leaves its terminal in the modes it
// started with; one that stopped has its modes kept in stopped_modes (when given) and the
// terminal is put back as a new child finds it.
std::string take_back_terminal(bool killed, bool keys_given, termios* stopped_modes = nullptr);
// The modes a stopped child had, before it goes on.
void give_modes(const termios& modes);
// What background jobs wrote since, onto the terminal and into the model: at most a bounded
// share of it, so that a job that writes without end cannot keep kov from its keys.
void show_background_output();

class ChildScreen;
// Reads what waits on fd into the screen, until it is empty or the share is used up; false
// when nothing came.
bool show_waiting_output(int fd, ChildScreen& child_screen);

// ---- stopped programs (jobs.cpp)

struct StoppedJob {
    uint16_t number;
    pid_t pid;          // the program kov started, the leader of its process group
    int output;         // the pipe its output comes through, or -1 for the pseudo-terminal
    std::string command;
    termios modes;      // its terminal's, as it stopped
};

// A program that stopped: a job again when it was one, else a new one with the next number.
void keep_stopped(StoppedJob job);
// Takes the job out of the list for it to go on; false when there is none with the number.
bool take_job(uint16_t number, StoppedJob& job);
// Forgets stopped programs that ended meanwhile (killed from outside).
void reap_jobs();
// Ends every stopped program, as a terminal that hangs up would: SIGHUP, then SIGCONT.
void end_jobs();
// What run_program and job_resume set for last_run_stopped().
void note_stopped(bool stopped);
// The wait status of the program that ended last (errors.cpp), for last_run_ending.
void note_ended(int status);

// ---- keys (keyboard.cpp)

// Keys read from the terminal that a child left unread: they come before any other.
void keys_typed_ahead(const std::string& bytes);

// A program ended by SIGINT: a break for platform::take_break.
void note_break();

}  // namespace host
