// What the files of the POSIX backend share: the terminal, the screen model beside it, the
// DOS-path mapping and the text conversions.  Nothing outside platform/posix includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <sys/ioctl.h>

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

bool input_is_terminal();
bool output_is_terminal();
// The output is a terminal that takes cursor, clear and rendition sequences (TERM is set and
// not "dumb"); otherwise only the text is written.
bool terminal_controls();
bool monochrome();

// Buffered terminal output; flush before every wait.
void emit(const char* bytes, size_t length);
void emit(const std::string& text);
void flush_output();

// Sends the rendition of a PC attribute unless the terminal already has it.
void use_attribute(uint8_t attribute);
// The attribute the terminal's rendition stands for now.
uint8_t terminal_attribute();
void emit_cursor_position(int row, int column);  // 0-based
void emit_cursor_shape();
// A control sequence, left out when the terminal takes none.
void emit_control(const char* sequence);
void emit_glyph(uint8_t character);

// Rows and columns of the real terminal (80x25 when unknown).
void terminal_size(int& rows, int& columns);

// Set by SIGWINCH; take_resize clears it.
bool take_resize();

// Set by SIGINT, which kov catches; take_interrupt clears it.
bool take_interrupt();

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

// ---- the children's terminal (child_terminal.cpp)

// Opens the pseudo-terminal of the session, which kov leads from then on; false (with a DOS
// error number) when it cannot.
bool open_child_terminal(int& error);
int child_master();  // -1 until opened
int child_slave();
// The window's size, as children are to see it, and handing it to their terminal.
winsize child_window();
void give_window_size();
// After a child: the terminal back to kov, and what the child was given (when keys were
// given) but did not read.  A child that was killed leaves its terminal in the modes it
// started with.
std::string take_back_terminal(bool killed, bool keys_given);
// What background jobs wrote since, onto the terminal and into the model.
void show_background_output();

// ---- keys (keyboard.cpp)

// Keys read from the terminal that a child left unread: they come before any other.
void keys_typed_ahead(const std::string& bytes);

// A program ended by SIGINT: a break for platform::take_break.
void note_break();

}  // namespace host
